#include "platform/replacement/pure/temporary_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The target's part as NTFS compares names: a temporary of another spelling is the target's too.
TEST(IsTemporaryOf, TakesTheTargetsNameInNtfsLetterCase) {
  EXPECT_TRUE(IsTemporaryOf(L"čaj.TXT.1234abcd.installing", L"Čaj.txt"));
  EXPECT_TRUE(IsTemporaryOf(L"ǆ.dll.1234abcd.INSTALLING", L"ǅ.dll"));
  EXPECT_FALSE(IsTemporaryOf(L"ß.txt.1234abcd.installing", L"ẞ.txt"));
  EXPECT_FALSE(IsTemporaryOf(L"ď.txt.1234abcd.installing", L"Č.txt"));
}
// The pattern a search for stale temporaries takes: what comes before its one wildcard and what
// comes after it start and end every temporary name of the target, the older fixed one included.
TEST(TemporariesPattern, ListsEveryTemporaryNameOfTheTarget) {
  const wchar_t* targets[] = {L"C:\\Games\\patch.xp3", L"\\\\?\\D:\\游戏\\Tarnwick.exe",
                              L"patch.xp3"};
  for (const wchar_t* target : targets) {
    const std::wstring pattern(TemporariesPattern(WideText(target)).c_str());
    const size_t wildcard = pattern.find(L'*');
    ASSERT_NE(wildcard, std::wstring::npos) << pattern;
    EXPECT_EQ(pattern.find_first_of(L"*?", wildcard + 1), std::wstring::npos) << pattern;
    const std::wstring before = pattern.substr(0, wildcard), after = pattern.substr(wildcard + 1);
    EXPECT_EQ(before, target);
    std::vector<std::wstring> names = {std::wstring(target) + L".installing"};
    for (unsigned long unique : {0x0ul, 0x1234abcdul, 0xfffffffful})
      names.push_back(TemporaryPath(WideText(target), unique).c_str());
    for (const std::wstring& name : names) {
      ASSERT_GE(name.size(), before.size() + after.size()) << name;
      EXPECT_EQ(name.compare(0, before.size(), before), 0) << name;
      EXPECT_EQ(name.compare(name.size() - after.size(), after.size(), after), 0) << name;
    }
    // The folder's other files are not listed.
    for (const wchar_t* other : {L".bak", L".1234abcd.installing.txt", L""}) {
      const std::wstring name = std::wstring(target) + other;
      EXPECT_FALSE(name.size() >= before.size() + after.size() &&
                   name.compare(name.size() - after.size(), after.size(), after) == 0)
          << name;
    }
  }
}

// Long work searches a folder once for the temporaries of all its targets: the pattern's one
// wildcard stands between the folder and the suffix every temporary name ends in.
TEST(FolderTemporariesPattern, ListsTheTemporariesOfEveryTargetInTheFolder) {
  const std::wstring folder = L"\\\\?\\D:\\游戏\\data";
  const std::wstring pattern(FolderTemporariesPattern(folder.c_str(), folder.size()).c_str());
  const size_t wildcard = pattern.find(L'*');
  ASSERT_NE(wildcard, std::wstring::npos) << pattern;
  EXPECT_EQ(pattern.substr(0, wildcard), folder + L"\\");
  const std::wstring after = pattern.substr(wildcard + 1);
  EXPECT_EQ(after.find_first_of(L"*?\\"), std::wstring::npos) << pattern;
  for (const wchar_t* target : {L"patch.xp3", L"Tarnwick.exe"}) {
    const std::wstring name(
        TemporaryPath(WideText((folder + L"\\" + target).c_str()), 0x1234abcdul).c_str());
    ASSERT_GT(name.size(), after.size());
    EXPECT_EQ(name.compare(name.size() - after.size(), after.size(), after), 0) << name;
  }
}
}  // namespace
