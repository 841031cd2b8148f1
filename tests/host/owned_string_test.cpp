/*
 * Exercises an owning, zero-terminated string in narrow and wide characters. An absent text counts
 * as empty, whether it starts a string or is appended to one. Growth must keep the earlier
 * characters and a terminator, even when the source is the string's own buffer, while a move must
 * hand over that buffer and leave an empty string behind.
 */
#include "platform/text/pure/owned_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(OwnedString, AppendsInOrderWithAbsentAsEmpty) {
  const struct {
    const char *first, *second, *joined;
  } cases[] = {
      {"C:\\Games\\Brindlemoor", "\\extrans.dll", "C:\\Games\\Brindlemoor\\extrans.dll"},
      {nullptr, "patch.xp3", "patch.xp3"},
      {"abc", nullptr, "abc"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"游戏", "\\汉化〜♪게임", "游戏\\汉化〜♪게임"},
  };
  for (const auto& c : cases) {
    Text text(c.first);
    text.Append(c.second);
    EXPECT_STREQ(text.c_str(), c.joined);
    EXPECT_EQ(text.length(), std::string(c.joined).size());
    EXPECT_EQ(text.empty(), std::string(c.joined).empty());
  }
}

TEST(OwnedString, AppendsPartsAndOtherStrings) {
  Text text("run");
  text.Append(" directory", 4).Append(Text(" and more"));
  EXPECT_STREQ(text.c_str(), "run dir and more");
  text.Append(text.c_str(), 3);  // its own characters, moved by the growth
  EXPECT_STREQ(text.c_str(), "run dir and morerun");
}

TEST(OwnedString, ExtendsForASystemCallAndTruncates) {
  Text text("ab");
  // Extend(3) takes the length from 2 to 5 and returns the first new character, at index 2, for
  // the caller to fill.
  char* added = text.Extend(3);
  EXPECT_EQ(added, text.c_str() + 2);
  EXPECT_EQ(text.length(), 5u);
  EXPECT_EQ(added[3], '\0') << "terminated after the added characters";
  added[0] = 'c';
  added[1] = 'd';
  // Two of the three new characters were filled, so cutting the length from 5 to 4 drops the
  // third.
  text.Truncate(4);
  EXPECT_STREQ(text.c_str(), "abcd");
  text.Truncate(10);  // longer than it is: unchanged
  EXPECT_EQ(text.length(), 4u);
}

TEST(OwnedString, MovesWithoutCopying) {
  Text first("moved");
  const char* chars = first.c_str();
  Text second(std::move(first));
  EXPECT_EQ(second.c_str(), chars);
  EXPECT_STREQ(first.c_str(), "");  // NOLINT: a moved-from string is empty
  Text third("old");
  third = std::move(second);
  EXPECT_EQ(third.c_str(), chars);
  EXPECT_TRUE(Text().empty());
  EXPECT_STREQ(Text().c_str(), "");
}

TEST(OwnedString, HoldsWideCharacters) {
  OwnedString<wchar_t> wide(L"C:\\游戏");
  wide.Append(L"\\〜♪");
  EXPECT_EQ(std::wstring(wide.c_str()), L"C:\\游戏\\〜♪");
  // Counted in characters, not bytes: five from the first text and three from the second.
  EXPECT_EQ(wide.length(), 8u);
}
}  // namespace
