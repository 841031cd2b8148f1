/*
 * Checks how the platform's text helpers join, compare and release byte strings. Joining and
 * comparing take a null text as an empty one. A joined text belongs to the caller, who hands it
 * back to ReleaseText, so the joins here are also exercised together with their release.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "platform/platform.h"

namespace {
struct JoinCase {
  AnsiText first, second, joined;
};

TEST(JoinTexts, JoinsInOrderWithAbsentAsEmpty) {
  const JoinCase cases[] = {
      {"C:\\Games\\Brindlemoor", "\\extrans.dll", "C:\\Games\\Brindlemoor\\extrans.dll"},
      {"D:", "\\patch.xp3", "D:\\patch.xp3"},  // a drive root joins into a valid root path
      {nullptr, "\\patch.xp3", "\\patch.xp3"},
      {"abc", nullptr, "abc"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"游戏", "\\汉化", "游戏\\汉化"},
  };
  for (const JoinCase& c : cases) {
    AnsiText joined = JoinTexts(c.first, c.second);
    // Two absent texts still give an empty text, not null.
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, c.joined);
    ReleaseText(joined);
  }
}

TEST(JoinTexts, ResultIsANewText) {
  const char first[] = "run";
  // Joining with an empty text could be answered by handing back the first argument, with the same
  // characters. The pointers must differ, since the caller releases the result separately.
  AnsiText joined = JoinTexts(first, "");
  EXPECT_NE(joined, first);
  ReleaseText(joined);
}

struct CompareCase {
  AnsiText left, right;
  // The exact result, not only its sign: -1, 0 or 1.
  int expected;
};

TEST(CompareTexts, ComparesUnsignedBytesAndAbsentEqualsEmpty) {
  const CompareCase cases[] = {
      {nullptr, "", 0},
      {"", nullptr, 0},
      {nullptr, nullptr, 0},
      {"a", nullptr, 1},
      {nullptr, "a", -1},
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"abd", "abc", 1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"\xB0\xB2", "a", 1},  // 0xB0 > 'a' as an unsigned
                             // byte
      {"a", "\xB0\xB2", -1},
  };
  for (const CompareCase& c : cases)
    EXPECT_EQ(CompareTexts(c.left, c.right), c.expected)
        << (c.left ? c.left : "(absent)") << " vs " << (c.right ? c.right : "(absent)");
}

TEST(ReleaseText, IgnoresAbsentAndConstantTexts) {
  ReleaseText(nullptr);
  ReleaseText("a constant of the program");
  static const char constant[] = "another constant";
  ReleaseText(constant);
  EXPECT_STREQ(constant, "another constant");
}
}  // namespace
