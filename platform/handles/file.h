// An open file read and written whole: a single ReadFile or WriteFile may do less than it was
// asked, so ReadFull and WriteFull go on piece by piece until all is done or the system refuses.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "platform/handles/owned_handle.h"

class File {
 public:
  explicit File(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  bool IsOpen() const { return handle_.IsValid(); }
  HANDLE get() const { return handle_.get(); }
  void Reset(HANDLE handle) { handle_.Reset(handle); }
  // The handle, no longer owned.
  HANDLE Release() { return handle_.Release(); }
  // Fills `bytes` with up to `size` bytes, fewer only where the file ends; `read` says how many.
  // 0, or the system's error code.
  DWORD ReadFull(void* bytes, size_t size, size_t* read);
  // All of the bytes, or the system's error code; a write that writes nothing is a full disk's.
  DWORD WriteFull(const void* bytes, size_t size);
  // What was written, on the disk: 0, or the system's error code.
  DWORD Flush();
  DWORD Close() { return handle_.Close(); }

 private:
  OwnedHandle handle_;
};

// The size of the pieces the rest of a file is read in: on the stack, since a static buffer
// would weigh on the program file.
constexpr size_t kFilePieceSize = 64 * 1024;

// Reads the rest of the file piece by piece, handing each to `piece` (which takes the bytes and
// their count and returns 0 to go on, or an error code). 0, or the first error.
template <typename Piece>
DWORD ReadPieces(File& file, Piece piece) {
  unsigned char chunk[kFilePieceSize];
  for (;;) {
    size_t read = 0;
    if (const DWORD error = file.ReadFull(chunk, sizeof chunk, &read)) return error;
    if (read == 0) return 0;
    if (const DWORD error = piece(chunk, static_cast<DWORD>(read))) return error;
    if (read < sizeof chunk) return 0;  // the file's end
  }
}
