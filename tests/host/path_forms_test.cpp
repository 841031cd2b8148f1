/*
 * Checks path handling on wide text: where a path's directory ends, how a path goes into the
 * extended-length form and back, and which names a walk below a folder visits. Converting must be
 * repeatable, so a path already in the wanted form comes back unchanged. The walk joins two
 * functions, FirstNameBelow for the starting index and NameEnd for the end of each name, and a
 * path outside the folder yields just its full self.
 */
#include "platform/paths/pure/path_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The length is the index of the last backslash, which is itself left out: in the first row it
// stands at index 20, after "C:\Games\Brindlemoor". Without a backslash the length is 0.
TEST(DirectoryLength, CutsAtTheLastBackslash) {
  const struct {
    const wchar_t* path;
    size_t length;
  } cases[] = {
      {L"C:\\Games\\Brindlemoor\\BrindlemoorPatch.exe", 20},
      {L"C:\\BrindlemoorPatch.exe", 2},  // a drive root leaves the bare "C:"
      {L"BrindlemoorPatch.exe", 0},
      {L"", 0},
      // "淺" is 9C 5C in code page 936; as one UTF-16 character it holds no separator.
      {L"C:\\Games\\淺\\patch.exe", 10},
      {L"C:\\Games\\淺淺", 8},
      {L"\\\\server\\share\\游戏〜♪\\patch.exe", 19},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryLength(c.path), c.length) << c.path;
}

std::wstring Form(const std::wstring& path) {
  return ExtendedLengthForm(WideText(path.c_str())).c_str();
}

TEST(ExtendedLengthForm, TakesLocalAndNetworkPathsOfAnyLengthOnce) {
  // 3 + 252 + 10 characters, which is past the classic Windows limit of 260 that the extended form
  // lifts.
  const std::wstring deep = L"C:\\" + std::wstring(252, L'a') + L"\\patch.xp3";  // 265
  const struct {
    std::wstring path, form;
  } cases[] = {
      {L"C:\\Games", L"\\\\?\\C:\\Games"},
      {deep, L"\\\\?\\" + deep},
      {L"Z:\\游戏〜♪", L"\\\\?\\Z:\\游戏〜♪"},
      {L"\\\\server\\share\\game", L"\\\\?\\UNC\\server\\share\\game"},
      {L"\\\\?\\" + deep, L"\\\\?\\" + deep},  // already in the form: as it is
      {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
  };
  for (const auto& c : cases) EXPECT_EQ(Form(c.path), c.form) << c.path.size();
}
}  // namespace

namespace {
TEST(PlainForm, UndoesTheExtendedForm) {
  const struct {
    std::wstring path, plain;
  } cases[] = {
      {L"\\\\?\\C:\\Games\\Tarnwick.exe", L"C:\\Games\\Tarnwick.exe"},
      {L"\\\\?\\UNC\\server\\share\\Tarnwick.exe", L"\\\\server\\share\\Tarnwick.exe"},
      {L"C:\\Games\\Tarnwick.exe", L"C:\\Games\\Tarnwick.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(PlainForm(WideText(c.path.c_str())).c_str()), c.plain) << c.path.size();
    // The round trip starts from the plain path, so the network row also shows that "UNC\" turns
    // back into the two leading backslashes.
    EXPECT_EQ(std::wstring(PlainForm(ExtendedLengthForm(WideText(c.plain.c_str()))).c_str()),
              c.plain);
  }
}
}  // namespace

namespace {
// The names a walk below `folder` visits, each as the path up to its end.
std::vector<std::wstring> NamesBelow(const std::wstring& path, const std::wstring& folder) {
  const WideText text(path.c_str());
  std::vector<std::wstring> names;
  // For the folder of 17 characters used below and "a\b\c" after it, the names start at 17, 19 and
  // 21 and end at 18, 20 and 22. The last end is the path's size, so the next start, 23, stops the
  // loop.
  for (size_t at = FirstNameBelow(text, WideText(folder.c_str())); at < path.size();) {
    const size_t end = NameEnd(text.c_str(), at);
    names.push_back(path.substr(0, end));
    at = end + 1;
  }
  return names;
}

TEST(NamesBelow, VisitEveryFolderOnTheWayBelowTheProgramsFolderThenThePathItself) {
  // The closing backslash belongs to the folder's text. The sibling folder ending in "x" matches
  // it up to that character and must still count as elsewhere.
  const std::wstring folder = L"\\\\?\\C:\\Steam\\淺〜♪\\";
  const struct {
    std::wstring path;
    std::vector<std::wstring> names;
  } cases[] = {
      {folder + L"patch.xp3", {folder + L"patch.xp3"}},
      {folder + L"Game.originals\\record.txt",
       {folder + L"Game.originals", folder + L"Game.originals\\record.txt"}},
      {folder + L"a\\b\\c", {folder + L"a", folder + L"a\\b", folder + L"a\\b\\c"}},
      // Elsewhere: the bare name only, never a folder above it.
      {L"\\\\?\\C:\\Other\\a\\patch.xp3", {L"\\\\?\\C:\\Other\\a\\patch.xp3"}},
      {L"\\\\?\\C:\\Steam\\淺〜♪x\\patch.xp3", {L"\\\\?\\C:\\Steam\\淺〜♪x\\patch.xp3"}},
      {L"patch.xp3", {L"patch.xp3"}},
      {folder, {}},  // the folder itself: nothing below it
  };
  for (const auto& c : cases) EXPECT_EQ(NamesBelow(c.path, folder), c.names) << c.path;
}

TEST(NamesBelow, WalkTheBareNameWhenNoFolderIsKnown) {
  EXPECT_EQ(NamesBelow(L"\\\\?\\C:\\Games\\a\\patch.xp3", L""),
            std::vector<std::wstring>{L"\\\\?\\C:\\Games\\a\\patch.xp3"});
}
}  // namespace
