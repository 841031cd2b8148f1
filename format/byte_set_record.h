// A byte set as the program stores it: a 32-bit dimension count (always 1), a 32-bit signed byte
// count and the bytes, little-endian and packed. The release kit writes records and only payloads/
// reads them.
#pragma once

#define BYTE_SET_RECORD_DIMENSIONS 1
#define BYTE_SET_RECORD_HEADER_SIZE 8  // the dimension count and the byte count

#include <stddef.h>
#include <stdint.h>

#include "format/little_endian.h"

inline int32_t RecordByteCount(const unsigned char* record) {
  return static_cast<int32_t>(ReadLittleEndian32(record + 4));
}

inline const unsigned char* RecordBytes(const unsigned char* record) {
  return record + BYTE_SET_RECORD_HEADER_SIZE;
}

// The number of bytes a record holds: a count of 0 or less stands for none.
inline size_t RecordSize(const unsigned char* record) {
  const int32_t count = RecordByteCount(record);
  return count > 0 ? static_cast<size_t>(count) : 0;
}
