#include "platform/process/pure/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(ArgumentsAfterProgramName, SkipsTheNameQuotedOrNotAndTheBlanksAfterIt) {
  const wchar_t kProgram[] = L"C:\\Program Files\\My Game\\Patch.exe";
  const struct {
    const wchar_t *commandLine, *arguments;
  } cases[] = {
      {L"\"C:\\Program Files\\游戏\\Patch.exe\" --elevated install archive",
       L"--elevated install archive"},
      {L"C:\\Games\\Patch.exe --elevated remove archive", L"--elevated remove archive"},
      {L"Patch.exe \t --elevated", L"--elevated"},
      {L"\"C:\\Program Files\\Patch.exe\"", L""},
      {L"Patch.exe", L""},
      {L"\"unterminated", L""},
      {L"", L""},
      // Started by another program through an unquoted path with blanks.
      {L"C:\\Program Files\\My Game\\Patch.exe", L""},
      {L"C:\\Program Files\\My Game\\Patch.exe --elevated remove archive",
       L"--elevated remove archive"},
      {L"c:/program files/my game/PATCH.EXE", L""},
      {L"C:\\Program Files\\My Game\\Patch --elevated", L"--elevated"},
      {L"My Game\\Patch.exe", L""},
      // Only the program's own path, ending at one of its folders, counts as its name.
      {L"C:\\Program Files\\Other Game\\Patch.exe", L"Files\\Other Game\\Patch.exe"},
      {L"Game\\Patch.exe now", L"now"},
      {L"y Game\\Patch.exe", L"Game\\Patch.exe"},
      {L"C:\\Program Files\\My Game\\Patch.exes", L"Files\\My Game\\Patch.exes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(ArgumentsAfterProgramName(c.commandLine, kProgram)), c.arguments)
        << testing::PrintToString(std::wstring(c.commandLine));
}
}  // namespace
