#include "platform/process/folder_claim.h"

#include <windows.h>

#include "platform/hashing/sha256_hash.h"
#include "platform/paths/program_folder.h"
#include "platform/platform.h"

namespace {
// Global\: copies in other sessions (another user's, a service's) share the folder too.
const wchar_t kPrefix[] = L"Global\\GameFolderAtWork-";

// Upper-cased letter by letter as Windows compares names, whatever the user's language.
WideText Upper(const WideText& text) {
  WideText upper;
  if (text.empty()) return upper;
  const int length = static_cast<int>(text.length());
  const int done = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), length,
                                 upper.Extend(text.length()), length, nullptr, nullptr, 0);
  upper.Truncate(done == length ? text.length() : 0);
  return upper;
}

// The folder as every copy finds it, wherever it was started from: its final path, or where the
// system cannot say (Wine, past MAX_PATH), its full path without the trailing separator.
WideText ThisFolder() {
  WideText folder;
  if (!ProgramFolderFinalPath().empty())
    return static_cast<WideText&&>(folder.Append(ProgramFolderFinalPath()));
  const WideText& full = ProgramFolder();
  return static_cast<WideText&&>(
      folder.Append(full.c_str(), full.length() ? full.length() - 1 : 0));
}
}  // namespace

WideText FolderClaimName(const WideText& folder) {
  WideText name;
  const WideText upper = Upper(folder);
  if (upper.empty()) return name;
  Sha256Hash hash;
  unsigned char digest[kFileDigestSize];
  if (hash.Add(reinterpret_cast<const unsigned char*>(upper.c_str()),
               static_cast<DWORD>(upper.length() * sizeof(wchar_t))) ||
      hash.Finish(digest))
    return name;
  static const wchar_t kDigits[] = L"0123456789abcdef";
  name.Append(kPrefix);
  for (unsigned char byte : digest) {
    const wchar_t pair[] = {kDigits[byte >> 4], kDigits[byte & 15]};
    name.Append(pair, 2);
  }
  return name;
}

// The object is made by its first holder, and goes with the last handle to it: a copy that ends,
// however it ends, lets it go. An event has no owning thread, so the work thread may hold it.
bool FolderWorkClaim::Take() {
  if (held_) return true;
  const WideText name = FolderClaimName(ThisFolder());
  if (name.empty()) return false;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  // Made before: another copy holds it. Not to be opened (another account's) or of another kind:
  // held all the same, as far as this copy can tell.
  if (event && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(event);
    return false;
  }
  held_ = event;
  return event != nullptr;
}

FolderWorkClaim::~FolderWorkClaim() {
  if (held_) CloseHandle(static_cast<HANDLE>(held_));
}
