#include "platform/handles/file.h"

namespace {
// What one call may be given: a count in a DWORD.
DWORD PieceOf(size_t left) { return left < MAXDWORD ? static_cast<DWORD>(left) : MAXDWORD; }
}  // namespace

DWORD File::ReadFull(void* bytes, size_t size, size_t* read) {
  auto* at = static_cast<unsigned char*>(bytes);
  *read = 0;
  while (*read < size) {
    DWORD done = 0;
    if (!ReadFile(get(), at + *read, PieceOf(size - *read), &done, nullptr)) return GetLastError();
    if (done == 0) break;  // the file's end
    *read += done;
  }
  return 0;
}

DWORD File::WriteFull(const void* bytes, size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (size_t written = 0; written < size;) {
    DWORD done = 0;
    if (!WriteFile(get(), at + written, PieceOf(size - written), &done, nullptr))
      return GetLastError();
    // A full disk can report success for a write that wrote nothing.
    if (done == 0) return ERROR_DISK_FULL;
    written += done;
  }
  return 0;
}

DWORD File::Flush() { return FlushFileBuffers(get()) ? 0 : GetLastError(); }
