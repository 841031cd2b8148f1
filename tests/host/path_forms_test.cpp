#include "platform/files/pure/path_forms.h"

#include <gtest/gtest.h>

#include <string>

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

std::wstring Form(const std::wstring& path) {
  return ExtendedLengthForm(WideText(path.c_str())).c_str();
}

TEST(ExtendedLengthForm, TakesLocalAndNetworkPathsOfAnyLengthOnce) {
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
    EXPECT_EQ(std::wstring(PlainForm(ExtendedLengthForm(WideText(c.plain.c_str()))).c_str()),
              c.plain);
  }
}
}  // namespace
