#include "platform/paths/program_folder.h"

#include <windows.h>

#include "platform/handles/owned_handle.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/text/utf16.h"

namespace {
// With its separator, in the form every path built beside it needs.
WideText gFolder;
WideText gFolderFinalPath;

bool IsBareDrive(const WideText& directory) {
  return directory.length() == 2 && directory.c_str()[1] == L':';
}
}  // namespace

// However long: GetModuleFileNameW cuts the path to the buffer it is given.
WideText ExecutablePath() {
  WideText path;
  for (DWORD capacity = MAX_PATH;; capacity *= 2) {
    path.Truncate(0);
    const DWORD length = GetModuleFileNameW(nullptr, path.Extend(capacity), capacity);
    if (length < capacity || capacity >= 32768) {
      path.Truncate(length);
      return path;
    }
  }
}

void EstablishProgramFolder() {
  const WideText executable = ExecutablePath();
  WideText directory;
  directory.Append(executable.c_str(), DirectoryLength(executable.c_str()));
  // "X:" alone names the drive's current directory, not its root. A directory too long to be the
  // current one stays elsewhere: every file is addressed by its full path anyway.
  if (IsBareDrive(directory)) {
    SetCurrentDirectoryW(WideText().Append(directory).Append(L"\\").c_str());
  } else if (!directory.empty()) {
    SetCurrentDirectoryW(directory.c_str());
  }
  UseProgramFolder(directory);
}

void UseProgramFolder(const WideText& directory) {
  gFolder = directory.empty() ? WideText() : ExtendedLengthForm(directory);
  gFolder.Append(L"\\");
  OwnedHandle folder(CreateFileW(gFolder.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  gFolderFinalPath = FinalPathOf(folder.get());
}

const WideText& ProgramFolder() { return gFolder; }

const WideText& ProgramFolderFinalPath() { return gFolderFinalPath; }

WideText PathBesideProgram(const char* name) {
  WideText path;
  path.Append(gFolder).Append(Widen(name));
  return path;
}

WideText FinalPathOf(HANDLE file) {
  WideText path;
  if (file == INVALID_HANDLE_VALUE) return path;
  for (DWORD capacity = MAX_PATH;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file, path.Extend(capacity), capacity, FILE_NAME_NORMALIZED);
    if (length < capacity) {
      path.Truncate(length);  // 0 when the system could not say
      return path;
    }
    path.Truncate(0);
    capacity = length + 1;
  }
}
