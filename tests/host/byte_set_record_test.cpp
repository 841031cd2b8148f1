#include "payloads/byte_set_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "payloads/payloads.h"

namespace {
TEST(RecordByteCount, ReadsLittleEndianSignedCountsAtAnyAddress) {
  const struct {
    unsigned char bytes[4];
    int32_t count;
  } cases[] = {
      {{0x05, 0x5A, 0x4C, 0x00}, 5003781}, {{0xA9, 0x14, 0x0E, 0x00}, 922793},    {{0, 0, 0, 0}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},      {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
  };
  for (const auto& c : cases) {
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

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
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
    unsigned char record[8] = {1, 0, 0, 0};
    memcpy(record + 4, c.count, 4);
    EXPECT_EQ(RecordSize(record), c.size);
  }
}

TEST(Payloads, HoldExactlyTheFilesTheBuildEmbedded) {
  const struct {
    const PatchPayload& payload;
    const char* fileName;
    std::string file;
  } cases[] = {
      {ArchivePayload, "patch.xp3", PAYLOAD_DIR "/patch.xp3"},
      {GameExecutablePayload, "Tarnwick.exe", PAYLOAD_DIR "/Tarnwick.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.payload.fileName, c.fileName);
    const std::vector<unsigned char> expected = ReadFile(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    const unsigned char* record = c.payload.record;
    EXPECT_EQ(record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24, 1);
    ASSERT_EQ(RecordByteCount(record), static_cast<int32_t>(expected.size())) << c.file;
    ASSERT_EQ(c.payload.size(), expected.size()) << c.file;
    EXPECT_EQ(memcmp(c.payload.bytes(), expected.data(), expected.size()), 0) << c.file;
  }
}
}  // namespace
