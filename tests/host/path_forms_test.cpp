#include <gtest/gtest.h>

#include <string>

#include "platform/internal.h"

namespace {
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

std::wstring Form(const std::wstring& path) { return LongPathForm(WideText(path.c_str())).c_str(); }

TEST(LongPathForm, PrefixesOnlyPathsTooLongForThePlainForm) {
  const std::wstring deep = L"C:\\" + std::wstring(252, L'a') + L"\\patch.xp3";  // 265
  const std::wstring justFits = L"C:\\" + std::wstring(256, L'b');               // 259
  const struct {
    std::wstring path, form;
  } cases[] = {
      {L"C:\\Games\\patch.xp3", L"C:\\Games\\patch.xp3"},
      {justFits, justFits},
      {justFits + L"c", L"\\\\?\\" + justFits + L"c"},
      {deep, L"\\\\?\\" + deep},
      {L"\\\\server\\share" + deep.substr(2), L"\\\\?\\UNC\\server\\share" + deep.substr(2)},
      {L"\\\\?\\" + deep, L"\\\\?\\" + deep},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Form(c.path), c.form) << c.path.size();
}
}  // namespace
