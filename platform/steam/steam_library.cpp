// The manifests of a Steam library lie two levels above a game's folder, outside it: they are
// only read, each as itself (never through a link, never a pipe), and only as much as a manifest
// holds.
#include <string.h>
#include <windows.h>

#include "platform/handles/owned_handle.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/within_folder.h"
#include "platform/platform.h"
#include "platform/steam/pure/app_manifest.h"
#include "platform/text/utf16.h"

namespace {
bool SameName(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
  return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) ==
         CSTR_EQUAL;
}

// A manifest's whole text, where it is a file of at most kMostAppManifestBytes at its own path:
// under Wine a link to a file shows no reparse point, but its final path is elsewhere.
bool ReadManifest(const WideText& path, Text& text) {
  if (IsPipeOrDevice(path)) return false;
  const OwnedHandle file(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  const WideText final = FinalPathOf(file.get());
  if (!SameName(final.c_str(), final.length(), path.c_str(), path.length())) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > LONGLONG(kMostAppManifestBytes))
    return false;
  // One byte more than a manifest may hold tells a file that grew meanwhile.
  const DWORD room = static_cast<DWORD>(kMostAppManifestBytes) + 1;
  text = Text();
  char* bytes = text.Extend(room);
  DWORD total = 0, read = 0;
  while (total < room && ReadFile(file.get(), bytes + total, room - total, &read, nullptr) && read)
    total += read;
  text.Truncate(total);
  return total <= kMostAppManifestBytes;
}
}  // namespace

Text SteamAppIdOfProgramFolder() {
  // Where the folder really is: a game's folder reached through a link is not the library's.
  const WideText& folder = ProgramFolderFinalPath();
  LibraryPlace place;
  if (folder.empty() || !PlaceInSteamLibrary(folder.c_str(), place)) return Text();
  const WideText steamApps =
      static_cast<WideText&&>(WideText().Append(folder.c_str(), place.steamAppsLength));
  WIN32_FIND_DATAW entry;
  const OwnedSearch search(
      FindFirstFileW(WideText().Append(steamApps).Append(L"appmanifest_*.acf").c_str(), &entry));
  if (!search.IsValid()) return Text();
  Text found;
  do {
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    size_t nameLength = 0;
    while (entry.cFileName[nameLength]) ++nameLength;
    Text appId = AppIdOfManifestName(Narrow(entry.cFileName, nameLength).c_str());
    Text text;
    AppManifest manifest;
    if (appId.empty() ||
        !ReadManifest(static_cast<WideText&&>(WideText().Append(steamApps).Append(entry.cFileName)),
                      text) ||
        !ReadAppManifest(text.c_str(), text.length(), manifest))
      continue;
    // A manifest that names another app than its file's is damaged.
    if (!manifest.appId.empty() && strcmp(manifest.appId.c_str(), appId.c_str()) != 0) continue;
    const WideText installDir = Widen(manifest.installDir.c_str());
    if (!SameName(installDir.c_str(), installDir.length(), folder.c_str() + place.folderStart,
                  place.folderLength))
      continue;
    // Two apps that claim the folder: neither can be told to be the game.
    if (!found.empty()) return Text();
    found = static_cast<Text&&>(appId);
  } while (FindNextFileW(search.get(), &entry));
  return found;
}

Text ProtonPrefixAppId() {
  const wchar_t kVariable[] = L"STEAM_COMPAT_DATA_PATH";
  for (DWORD capacity = MAX_PATH;;) {
    WideText value;
    const DWORD length = GetEnvironmentVariableW(kVariable, value.Extend(capacity), capacity);
    if (length == 0) return Text();
    if (length < capacity) return AppIdOfCompatDataPath(Narrow(value.c_str(), length).c_str());
    capacity = length;  // the room it needs, its end included
  }
}

Text ProgramFileName() {
  const WideText path = ExecutablePath();
  size_t start = path.length();
  while (start > 0 && path.c_str()[start - 1] != L'\\' && path.c_str()[start - 1] != L'/') --start;
  return Narrow(path.c_str() + start, path.length() - start);
}
