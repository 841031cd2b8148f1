#include "platform/paths/target_state.h"

#include <windows.h>

#include "platform/paths/within_folder.h"

TargetState StateOf(const WideText& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    const bool notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return !notFound && IsPipeOrDevice(path) ? TargetState::NotAFile : TargetState::Missing;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetState::Directory;
  return attributes & FILE_ATTRIBUTE_READONLY ? TargetState::ReadOnlyFile : TargetState::File;
}

bool FileExistsAt(const WideText& path) {
  if (StandsInTheWay(path)) return true;
  const TargetState state = StateOf(path);
  return state == TargetState::File || state == TargetState::ReadOnlyFile;
}

bool FolderExistsAt(const WideText& path) {
  return StandsInTheWay(path) || StateOf(path) == TargetState::Directory;
}
