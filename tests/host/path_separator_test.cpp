#include <gtest/gtest.h>

#include "platform/internal.h"

namespace {
// Code page 936: lead bytes are 0x81 to 0xFE.
bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

struct Case {
  const char* path;
  long separator;
};

TEST(FindLastSeparator, WalksDoubleByteCharacters) {
  const Case cases[] = {
      {"C:\\Games\\Brindlemoor\\BrindlemoorPatch.exe", 20},
      {"C:\\BrindlemoorPatch.exe", 2},  // a drive root leaves the bare "C:"
      {"BrindlemoorPatch.exe", -1},
      {"", -1},
      {"C:\\游戏\\patch.exe", 7},
      // "淺" is 9C 5C: its trail byte is no separator.
      {"C:\\\x9C\x5C.exe", 2},
      {"C:\\Games\\\x9C\x5C\\patch.exe", 11},
      {"C:\\Games\\\x9C\x5C\x9C\x5C", 8},
      // A lone lead byte at the end of the path is a character of its own.
      {"C:\\a\\\x9C", 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLastSeparator(c.path, IsGbkLeadByte), c.separator) << c.path;
}
}  // namespace
