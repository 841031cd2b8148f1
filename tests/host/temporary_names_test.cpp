#include "platform/files/pure/temporary_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(TemporaryPath, PutsTheRunsNumberBetweenTheTargetAndTheSuffix) {
  const struct {
    unsigned long unique;
    const wchar_t* path;
  } cases[] = {
      {0x1234abcdul, L"C:\\Games\\patch.xp3.1234abcd.installing"},
      {0x5ul, L"C:\\Games\\patch.xp3.00000005.installing"},
      {0xfffffffful, L"C:\\Games\\patch.xp3.ffffffff.installing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(TemporaryPath(WideText(L"C:\\Games\\patch.xp3"), c.unique).c_str()),
              c.path);
}

TEST(IsTemporaryOf, KnowsOnlyTheProgramsOwnTemporaryNames) {
  const struct {
    const wchar_t* name;
    bool temporary;
  } cases[] = {
      {L"patch.xp3.1234abcd.installing", true},
      {L"PATCH.XP3.1234ABCD.INSTALLING", true},
      {L"patch.xp3.installing", true},  // the fixed name of earlier versions
      {L"patch.xp3", false},
      {L"patch.xp3.bak", false},
      {L"patch.xp3.1234abc.installing", false},    // seven digits
      {L"patch.xp3.1234abcde.installing", false},  // nine
      {L"patch.xp3.1234abcg.installing", false},   // not hex
      {L"patch.xp3x1234abcd.installing", false},
      {L"patch.xp3.mine.installing", false},
      {L"Tarnwick.exe.1234abcd.installing", false},
      {L"notes.installing", false},
      {L"patch.xp3.1234abcd.installing.txt", false},
      {L".installing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryOf(c.name, L"patch.xp3"), c.temporary) << c.name;
  EXPECT_TRUE(IsTemporaryOf(L"Tarnwick.exe.0a0b0c0d.installing", L"Tarnwick.exe"));
}
}  // namespace
