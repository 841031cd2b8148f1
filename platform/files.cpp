// File operations on paths beside the executable. Every failure leaves the system's error code
// for the caller to read with GetLastError.
#include <windows.h>

#include "payloads/byte_set_record.h"
#include "platform/internal.h"

namespace {
const char kTemporarySuffix[] = ".installing";

// Skips directories; closes the search when nothing is left.
AnsiText FirstFileFrom(HANDLE find, WIN32_FIND_DATAA& entry, SearchHandle& search) {
  for (;;) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      search = find;
      return CopyText(entry.cFileName, lstrlenA(entry.cFileName));
    }
    if (!FindNextFileA(find, &entry)) {
      FindClose(find);
      search = nullptr;
      return nullptr;
    }
  }
}

// Refuses what opening the target itself for writing would refuse, so the replacement below
// never goes ahead where Windows would not let the file be rewritten: a directory, a read-only
// file, a file another process holds open.
bool TargetCanBeRewritten(AnsiText path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // a new file
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  HANDLE probe =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

bool WriteRecord(HANDLE file, const unsigned char* record) {
  const int32_t count = RecordByteCount(record);
  if (count <= 0) return true;
  DWORD written = 0;
  if (!WriteFile(file, RecordBytes(record), static_cast<DWORD>(count), &written, nullptr))
    return false;
  // A full disk can report success for a short write.
  if (written != static_cast<DWORD>(count)) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

bool FailRemoving(const char* temporary) {
  const DWORD error = GetLastError();
  DeleteFileA(temporary);
  SetLastError(error);
  return false;
}
}  // namespace

AnsiText FindFileName(AnsiText pattern, SearchHandle& search) {
  WIN32_FIND_DATAA entry;
  if (pattern && *pattern) {
    CloseFileSearch(search);
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) return nullptr;
    return FirstFileFrom(find, entry, search);
  }
  if (!search) return nullptr;
  if (!FindNextFileA(search, &entry)) {
    CloseFileSearch(search);
    return nullptr;
  }
  return FirstFileFrom(search, entry, search);
}

void CloseFileSearch(SearchHandle& search) {
  if (!search) return;
  FindClose(search);
  search = nullptr;
}

bool DeleteFileAt(AnsiText path) { return DeleteFileA(path ? path : "") != FALSE; }

// The new content goes to a temporary file beside the target, which then replaces the target in
// one step: a failed write (a full disk) leaves the old file whole instead of half written.
bool WriteWholeFile(AnsiText path, const unsigned char* record) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (!TargetCanBeRewritten(path)) return false;

  // The new content is written beside the target under a name of its own; a copy left by an
  // interrupted run is simply overwritten.
  char temporary[MAX_PATH];
  const size_t length = static_cast<size_t>(lstrlenA(path));
  if (length + sizeof kTemporarySuffix > sizeof temporary) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  CopyMemory(temporary, path, length);
  CopyMemory(temporary + length, kTemporarySuffix, sizeof kTemporarySuffix);

  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteRecord(file, record) && FlushFileBuffers(file);
  const DWORD writeError = GetLastError();
  const bool closed = CloseHandle(file);
  if (!written) {
    SetLastError(writeError);
    return FailRemoving(temporary);
  }
  if (!closed) return FailRemoving(temporary);
  if (!MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FailRemoving(temporary);
  return true;
}
