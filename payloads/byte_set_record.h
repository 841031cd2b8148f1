// A byte set as the program stores it: a 32-bit dimension count (always 1), a 32-bit signed byte
// count and the bytes, little-endian and packed. A record may start at any address, so the count
// is assembled byte by byte rather than read through an int pointer.
#pragma once

#include <stdint.h>

inline int32_t RecordByteCount(const unsigned char* record) {
  const unsigned char* count = record + 4;
  return static_cast<int32_t>(
      static_cast<uint32_t>(count[0]) | static_cast<uint32_t>(count[1]) << 8 |
      static_cast<uint32_t>(count[2]) << 16 | static_cast<uint32_t>(count[3]) << 24);
}

inline const unsigned char* RecordBytes(const unsigned char* record) { return record + 8; }
