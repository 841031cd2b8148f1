// What a write puts in a file, handed out a piece at a time: a single WriteFile or ReadFile of
// 64 MB or more can fail on a network share (ERROR_NO_SYSTEM_RESOURCES). Bytes of the program's
// own image (a payload of hundreds of MB) are read from its file piece by piece rather than
// through the mapped image, whose pages would stay in the working set once touched.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "platform/handles/file.h"

constexpr size_t kWritePieceSize = 4 * 1024 * 1024;

// Memory for one piece, let go with its owner.
class PieceBuffer {
 public:
  explicit PieceBuffer(size_t size);
  ~PieceBuffer();
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;
  unsigned char* get() const { return bytes_; }

 private:
  unsigned char* bytes_;
};

class PieceSource {
 public:
  PieceSource(const unsigned char* bytes, size_t size);
  // The `length` bytes (at most kWritePieceSize) from `offset`; 0, or the system's error code.
  DWORD Piece(size_t offset, size_t length, const unsigned char** piece);

 private:
  const unsigned char* bytes_;
  File ownFile_;
  ULONGLONG fileOffset_ = 0;
  PieceBuffer buffer_;
};
