#include "platform/process/pure/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(ArgumentsAfterProgramName, SkipsTheNameQuotedOrNotAndTheBlanksAfterIt) {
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
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(ArgumentsAfterProgramName(c.commandLine)), c.arguments);
}
}  // namespace
