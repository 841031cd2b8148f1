// A byte set as the program stores it: a 32-bit dimension count (always 1), a 32-bit signed byte
// count and the bytes, little-endian and packed. The release program writes records and only
// payloads/ reads them.
#pragma once

#define BYTE_SET_RECORD_DIMENSIONS 1
#define BYTE_SET_RECORD_HEADER_SIZE 8  // the dimension count and the byte count

#include <stddef.h>
#include <stdint.h>

// A record may start at any address, so the count is assembled byte by byte rather than read
// through an int pointer.
inline int32_t RecordByteCount(const unsigned char* record) {
  const unsigned char* count = record + 4;
  return static_cast<int32_t>(
      static_cast<uint32_t>(count[0]) | static_cast<uint32_t>(count[1]) << 8 |
      static_cast<uint32_t>(count[2]) << 16 | static_cast<uint32_t>(count[3]) << 24);
}

inline const unsigned char* RecordBytes(const unsigned char* record) {
  return record + BYTE_SET_RECORD_HEADER_SIZE;
}

// The number of bytes a record holds: a count of 0 or less stands for none.
inline size_t RecordSize(const unsigned char* record) {
  const int32_t count = RecordByteCount(record);
  return count > 0 ? static_cast<size_t>(count) : 0;
}
