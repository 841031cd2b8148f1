#include "platform/replacement/replacement_steps.h"

#include <string.h>

#include "platform/failures/failure_reason.h"
#include "platform/handles/owned_handle.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/paths/within_folder.h"
#include "platform/replacement/pure/temporary_names.h"
#include "platform/work/work.h"

DWORD Succeeded(BOOL done) { return done ? 0 : GetLastError(); }

// A replacement never goes ahead where Windows would not let the file be rewritten (a read-only
// file, a file another process holds open), nor onto a link or a folder.
DWORD RewriteRefusal(const WideText& path) {
  if (const DWORD refusal = WayRefusal(path)) return refusal;
  const TargetState state = StateOf(path);
  if (state == TargetState::Missing) return 0;
  if (state == TargetState::Directory) return kWrongKindRefusal;
  if (state != TargetState::File) return ERROR_ACCESS_DENIED;
  const OwnedHandle probe(OpenWithin(path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  return probe.IsValid() ? 0 : GetLastError();
}

namespace {
// Folders that held no temporary of any name when the work's pass began on them: long work
// searches each once (a search costs milliseconds), not once for every file it writes there.
constexpr int kFoldersRemembered = 16;
WideText gCleanFolders[kFoldersRemembered];
int gNextCleanFolder;

bool RemembersClean(const WideText& path, size_t folderLength) {
  for (const WideText& folder : gCleanFolders)
    if (folder.length() == folderLength &&
        memcmp(folder.c_str(), path.c_str(), folderLength * sizeof(wchar_t)) == 0)
      return true;
  return false;
}

// Whether the folder is known to hold no temporaries, or is now found to.
bool FolderHoldsNoTemporaries(const WideText& path, size_t folderLength) {
  if (!OnWorkThread()) return false;
  if (RemembersClean(path, folderLength)) return true;
  WIN32_FIND_DATAW entry;
  const OwnedSearch search(
      FindFirstFileW(FolderTemporariesPattern(path.c_str(), folderLength).c_str(), &entry));
  if (search.IsValid()) return false;
  gCleanFolders[gNextCleanFolder] =
      static_cast<WideText&&>(WideText().Append(path.c_str(), folderLength));
  gNextCleanFolder = (gNextCleanFolder + 1) % kFoldersRemembered;
  return true;
}
}  // namespace

void ForgetFoldersWithoutTemporaries() {
  for (WideText& folder : gCleanFolders) folder = WideText();
  gNextCleanFolder = 0;
}

// Only files under the target's own temporary names go; anything else in the folder, a link or a
// folder of such a name included, stays as it is.
void RemoveStaleTemporaries(const WideText& path) {
  if (WayRefusal(path)) return;
  const size_t nameStart = DirectoryLength(path.c_str()) + 1;
  if (FolderHoldsNoTemporaries(path, nameStart - 1)) return;
  WIN32_FIND_DATAW entry;
  const OwnedSearch search(FindFirstFileW(TemporariesPattern(path).c_str(), &entry));
  if (!search.IsValid()) return;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !IsTemporaryOf(entry.cFileName, path.c_str() + nameStart))
      continue;
    DeleteWithin(WideText().Append(path.c_str(), nameStart).Append(entry.cFileName));
  } while (FindNextFileW(search.get(), &entry));
}

HANDLE CreateTemporary(const WideText& path, WideText& temporary) {
  static unsigned long unique = GetCurrentProcessId() << 16 ^ GetTickCount();
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  for (int tries = 0; tries < 16; ++tries) {
    temporary = TemporaryPath(path, unique++);
    HANDLE file =
        OpenWithin(temporary, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, &inheritable);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE ||
        (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

DWORD MoveInPlace(const WideText& from, const WideText& target) {
  return WhileHeld(target, [&] {
    if (const DWORD refusal = WayRefusal(from)) return refusal;
    if (const DWORD refusal = WayRefusal(target)) return refusal;
    return Succeeded(MoveFileExW(from.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  });
}

FileOutcome PutTemporaryInPlace(const WideText& temporary, const WideText& target) {
  const DWORD error = MoveInPlace(temporary, target);
  if (!error) return Success();
  DeleteWithin(temporary);
  return TargetFailure(target, error);
}
