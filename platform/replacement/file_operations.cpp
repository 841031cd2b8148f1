#include "platform/replacement/file_operations.h"

#include <string.h>
#include <windows.h>

#include "platform/failures/failure_reason.h"
#include "platform/handles/file.h"
#include "platform/paths/within_folder.h"
#include "platform/replacement/piece_source.h"
#include "platform/replacement/replacement_steps.h"
#include "platform/work/work.h"

namespace {
// The work's whole counts a write twice: once writing, once reading back.
uint64_t TwiceOf(size_t size) { return 2 * static_cast<uint64_t>(size); }

// Piece by piece; the player's 取消 stops it between two pieces.
DWORD WriteAndClose(File& file, PieceSource& source, size_t size) {
  DWORD error = 0;
  for (size_t done = 0; done < size && !error;) {
    // The first piece is written without asking. A cancel returns with the file still open, and
    // the caller closes it.
    if (done && WorkCancelled()) return kCancelledRefusal;
    const size_t length = size - done < kWritePieceSize ? size - done : kWritePieceSize;
    const unsigned char* piece = nullptr;
    error = source.Piece(done, length, &piece);
    if (!error) error = file.WriteFull(piece, length);
    done += length;
    CountStepDone(done, TwiceOf(size));
  }
  if (!error) error = file.Flush();
  // Closed even after an error, and the earliest error is the one returned. The rename needs the
  // file closed, as CreateTemporary opens it without sharing.
  const DWORD closeError = file.Close();
  return error ? error : closeError;
}

// 0 when the file holds exactly the bytes; else the system's error code of the read, or
// ERROR_FILE_INVALID when it holds something else.
DWORD ReadBack(const WideText& path, PieceSource& source, size_t size) {
  File file(
      OpenWithin(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.IsOpen()) return GetLastError();
  // One byte more than a small content lets a single read reveal a longer file: for 10 bytes, 11
  // are asked for, and getting 11 means a mismatch. It also keeps the buffer from being empty when
  // size is 0.
  const size_t pieceSize = size < kWritePieceSize ? size + 1 : kWritePieceSize;
  PieceBuffer held(pieceSize);
  if (!held.get()) return ERROR_NOT_ENOUGH_MEMORY;
  for (size_t compared = 0;;) {
    size_t read = 0;
    if (const DWORD error = file.ReadFull(held.get(), pieceSize, &read)) return error;
    // Keeps compared from passing size, so the subtraction cannot wrap and Piece is never asked
    // for bytes beyond the content.
    if (read > size - compared) return ERROR_FILE_INVALID;
    const unsigned char* expected = nullptr;
    if (const DWORD error = source.Piece(compared, read, &expected)) return error;
    if (memcmp(held.get(), expected, read) != 0) return ERROR_FILE_INVALID;
    compared += read;
    CountStepDone(size + compared, TwiceOf(size));
    // A short read marks the file's end. Content of exactly one full piece takes a second read, of
    // 0 bytes, to get here.
    if (read < pieceSize) return compared == size ? 0 : ERROR_FILE_INVALID;
  }
}
}  // namespace

// A file that vanished once it was in place was taken by security software; one that holds other
// bytes was changed.
FileOutcome CheckFileHolds(const WideText& path, const unsigned char* bytes, size_t size) {
  PieceSource source(bytes, size);
  const DWORD error = WhileHeld(path, [&] { return ReadBack(path, source, size); });
  if (!error) return Success();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FailureOutcome(FileFault::Blocked, error);
  if (error == ERROR_FILE_INVALID) return {FileFault::NotAsWritten, Text()};
  return FailureOn(path, error);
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
  PieceSource source(bytes, size);
  error = WriteAndClose(file, source, size);
  if (error) {
    // The temporary is open without sharing, so it must be closed before it can be deleted.
    file.Close();
    DeleteWithin(temporary);
    return FailureOutcome(error);
  }
  FileOutcome placed = PutTemporaryInPlace(temporary, path);
  if (placed.failed()) return placed;
  // By now the old content is gone: a failed check is reported, not undone.
  return CheckFileHolds(path, bytes, size);
}
