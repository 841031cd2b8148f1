/*
 * Hands out content in pieces, either straight from memory or through one reused buffer filled
 * from the program's own file. The constructor chooses the way once; if the buffer or the file
 * cannot be had, Piece falls back to memory.
 */
#include "platform/replacement/piece_source.h"

#include "platform/process/own_image.h"

namespace {
size_t BufferFor(size_t size) { return size < kWritePieceSize ? size : kWritePieceSize; }

// Bytes worth reading from the file rather than the image: smaller ones are read in place.
constexpr size_t kReadFromFileAbove = 1024 * 1024;
}  // namespace

PieceBuffer::PieceBuffer(size_t size)
    : bytes_(size ? static_cast<unsigned char*>(
                        VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
                  : nullptr) {}

PieceBuffer::~PieceBuffer() {
  if (bytes_) VirtualFree(bytes_, 0, MEM_RELEASE);
}

// fileOffset_ must stay declared before buffer_: its zero initializer has to run before
// OwnFileOffsetOf stores the offset here.
PieceSource::PieceSource(const unsigned char* bytes, size_t size)
    : bytes_(bytes),
      buffer_(size > kReadFromFileAbove && OwnFileOffsetOf(bytes, size, fileOffset_)
                  ? BufferFor(size)
                  : 0) {
  if (buffer_.get()) ownFile_.Reset(OpenOwnFile());
}

// A piece read from the file lies in the shared buffer and lasts only until the next call.
DWORD PieceSource::Piece(size_t offset, size_t length, const unsigned char** piece) {
  if (!ownFile_.IsOpen()) {
    *piece = bytes_ + offset;
    return 0;
  }
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(fileOffset_ + offset);
  if (!SetFilePointerEx(ownFile_.get(), at, nullptr, FILE_BEGIN)) return GetLastError();
  size_t read = 0;
  if (const DWORD error = ownFile_.ReadFull(buffer_.get(), length, &read)) return error;
  if (read != length) return ERROR_HANDLE_EOF;
  *piece = buffer_.get();
  return 0;
}
