/*
 * Checks reading a record from raw bytes: a signed little-endian count at offset 4, its bytes from
 * offset 8, and a size that is never negative.
 */
#include "format/byte_set_record.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {
TEST(RecordByteCount, ReadsLittleEndianSignedCountsAtAnyAddress) {
  // The first count is 0x004C5A05: 76 * 65536 + 90 * 256 + 5 = 5003781.
  const struct {
    unsigned char bytes[4];
    int32_t count;
  } cases[] = {
      {{0x05, 0x5A, 0x4C, 0x00}, 5003781}, {{0xA9, 0x14, 0x0E, 0x00}, 922793},    {{0, 0, 0, 0}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},      {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
  };
  for (const auto& c : cases) {
    // Four neighbouring offsets cover each alignment a 4-byte count can have.
    for (size_t offset = 0; offset < 4; ++offset) {
      unsigned char buffer[16] = {};
      unsigned char* record = buffer + offset;
      record[0] = 1;
      memcpy(record + 4, c.bytes, 4);
      EXPECT_EQ(RecordByteCount(record), c.count) << "offset " << offset;
      EXPECT_EQ(RecordBytes(record), record + 8);
    }
  }
}

TEST(RecordSize, CountsOfZeroOrLessHoldNoBytes) {
  const struct {
    unsigned char count[4];
    size_t size;
  } cases[] = {
      {{0, 0, 0, 0}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0},  // -1
      {{0x00, 0x00, 0x00, 0x80}, 0},  // the most negative
      {{0x01, 0x00, 0x00, 0x00}, 1},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    // Only the header exists, so the size must come from the count alone.
    unsigned char record[8] = {1, 0, 0, 0};
    memcpy(record + 4, c.count, 4);
    EXPECT_EQ(RecordSize(record), c.size);
  }
}
}  // namespace
