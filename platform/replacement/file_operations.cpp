#include "platform/replacement/file_operations.h"

#include <string.h>
#include <windows.h>

#include "platform/failures/failure_reason.h"
#include "platform/handles/file.h"
#include "platform/paths/within_folder.h"
#include "platform/replacement/replacement_steps.h"

namespace {
// In as few requests as the system takes, straight from where the bytes lie.
DWORD WriteAndClose(File& file, const unsigned char* bytes, size_t size) {
  DWORD error = file.WriteFull(bytes, size);
  if (!error) error = file.Flush();
  const DWORD closeError = file.Close();
  return error ? error : closeError;
}

// 0 when the file holds exactly the bytes; else the system's error code of the read, or
// ERROR_FILE_INVALID when it holds something else.
DWORD ReadBack(const WideText& path, const unsigned char* bytes, size_t size) {
  File file(
      OpenWithin(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.IsOpen()) return GetLastError();
  size_t compared = 0;
  const DWORD error = ReadPieces(file, [&](const unsigned char* piece, DWORD read) -> DWORD {
    if (read > size - compared || memcmp(piece, bytes + compared, read) != 0)
      return ERROR_FILE_INVALID;
    compared += read;
    return 0;
  });
  if (!error && compared != size) return ERROR_FILE_INVALID;
  return error;
}
}  // namespace

// A file that vanished once it was in place was taken by security software; one that holds other
// bytes was changed.
FileOutcome CheckFileHolds(const WideText& path, const unsigned char* bytes, size_t size) {
  const DWORD error = WhileHeld(path, [&] { return ReadBack(path, bytes, size); });
  if (!error) return Success();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FailureOutcome(FileFault::Blocked, error);
  if (error == ERROR_FILE_INVALID) return {FileFault::NotAsWritten, Text()};
  return FailureOutcome(error);
}

FileOutcome DeleteFileAt(const WideText& path) {
  RemoveStaleTemporaries(path);
  const DWORD error = WhileHeld(path, [&] { return DeleteWithin(path); });
  return error ? TargetFailure(path, error) : Success();
}

FileOutcome WriteWholeFile(const WideText& path, const unsigned char* bytes, size_t size) {
  if (path.empty()) return FailureOutcome(ERROR_INVALID_NAME);
  RemoveStaleTemporaries(path);
  DWORD error = WhileHeld(path, [&] { return RewriteRefusal(path); });
  if (error) return TargetFailure(path, error);

  WideText temporary;
  File file(CreateTemporary(path, temporary));
  if (!file.IsOpen()) return Refused(path, GetLastError());
  error = WriteAndClose(file, bytes, size);
  if (error) {
    DeleteWithin(temporary);
    return FailureOutcome(error);
  }
  FileOutcome placed = PutTemporaryInPlace(temporary, path);
  if (placed.failed()) return placed;
  return CheckFileHolds(path, bytes, size);
}
