// File operations on full paths. Every failure is reported with the system's error code behind it.
#include <windows.h>

#include "payloads/byte_set_record.h"
#include "platform/internal.h"

namespace {
const wchar_t kTemporarySuffix[] = L".installing";

FileOutcome Success() { return {FileFault::None, Text()}; }

FileOutcome LastFailure() { return FailureOutcome(GetLastError()); }

// Refuses what opening the target itself for writing would refuse, so the replacement below
// never goes ahead where Windows would not let the file be rewritten: a directory, a read-only
// file, a file another process holds open.
bool TargetCanBeRewritten(const WideText& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // a new file
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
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

FileOutcome FailRemoving(const WideText& temporary) {
  const DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  return FailureOutcome(error);
}
}  // namespace

bool FileExistsAt(const WideText& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileOutcome DeleteFileAt(const WideText& path) {
  return DeleteFileW(path.c_str()) ? Success() : LastFailure();
}

// The new content goes to a temporary file beside the target, which then replaces the target in
// one step: a failed write (a full disk) leaves the old file whole instead of half written.
FileOutcome WriteWholeFile(const WideText& path, const unsigned char* record) {
  if (path.empty()) return FailureOutcome(ERROR_INVALID_NAME);
  if (!TargetCanBeRewritten(path)) return LastFailure();

  // A copy left by an interrupted run is simply overwritten.
  const WideText temporary = LongPathForm(WideText().Append(path).Append(kTemporarySuffix));
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastFailure();
  const bool written = WriteRecord(file, record) && FlushFileBuffers(file);
  const DWORD writeError = GetLastError();
  const bool closed = CloseHandle(file);
  if (!written) {
    SetLastError(writeError);
    return FailRemoving(temporary);
  }
  if (!closed) return FailRemoving(temporary);
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FailRemoving(temporary);
  return Success();
}

bool FileExistsBesideProgram(const char* name) { return FileExistsAt(PathBesideProgram(name)); }

FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* record) {
  return WriteWholeFile(PathBesideProgram(name), record);
}

FileOutcome DeleteFileBesideProgram(const char* name) {
  return DeleteFileAt(PathBesideProgram(name));
}
