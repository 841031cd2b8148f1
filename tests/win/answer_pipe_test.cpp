// An elevated run's answer comes back through its pipe. This program starts itself again as
// RunAsAdministrator does and, started so, is that run: its arguments say what it answers and
// with which exit code.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/process/elevation.h"

namespace {
// `count` characters, the digits over and over.
std::string Digits(size_t count) {
  std::string digits(count, '0');
  for (size_t i = 0; i < count; ++i) digits[i] = static_cast<char>('0' + i % 10);
  return digits;
}

// The elevated run, by its arguments: "echo CODE WORDS..." answers its own arguments, "digits
// CODE COUNT" that many digits, "silent CODE" nothing; each then ends with CODE. False for
// arguments of none of these forms: then it is the test run.
bool RunAsElevated(const std::string& arguments) {
  char mode[16] = "";
  unsigned long exitCode = 0, count = 0;
  if (sscanf(arguments.c_str(), "%15s %lu %lu", mode, &exitCode, &count) < 2) return false;
  if (strcmp(mode, "echo") == 0)
    AnswerElevatedRequest(arguments.c_str());
  else if (strcmp(mode, "digits") == 0)
    AnswerElevatedRequest(Digits(count).c_str());
  else if (strcmp(mode, "silent") != 0)
    return false;
  EndProcess(exitCode);
}

TEST(AnswerPipe, BringsBackTheAnswerAndTheExitCode) {
  const struct {
    std::string arguments, answer;
    unsigned long exitCode;
  } cases[] = {
      {"echo 42 --elevated install archive game-executable",
       "echo 42 --elevated install archive game-executable", 42},
      // UTF-8 both ways: on the command line and in the answer.
      {"echo 7 安装 完成", "echo 7 安装 完成", 7},
      {"silent 3", "", 3},
      // More than one read's worth, up to the limit; past it, no answer.
      {"digits 0 5000", Digits(5000), 0},
      {"digits 9 16384", Digits(16384), 9},
      {"digits 9 16385", "", 9},
  };
  for (const auto& c : cases) {
    const ElevatedRun run = RunAsAdministrator(c.arguments.c_str());
    EXPECT_TRUE(run.ran) << c.arguments;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(std::string(run.answer.c_str()), c.answer) << c.arguments;
  }
}

bool gStrangerAnswered = false;

// Connects to the pipe before the run starts and leaves an answer of its own there.
void AnswerAsStranger(const wchar_t* pipeName) {
  const HANDLE pipe = CreateFileW(pipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  gStrangerAnswered =
      pipe != INVALID_HANDLE_VALUE && WriteFile(pipe, "forged", 6, &written, nullptr);
  CloseHandle(pipe);
}

TEST(AnswerPipe, TakesTheAnswerFromTheStartedRunAloneNotFromAStrangerThatCameFirst) {
  const ElevatedRun run = RunAsAdministratorListening("echo 5 genuine", AnswerAsStranger);
  EXPECT_TRUE(gStrangerAnswered) << "the stranger could not connect";
  EXPECT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 5u);
  EXPECT_EQ(std::string(run.answer.c_str()), "echo 5 genuine");
}
}  // namespace

int main(int argc, char** argv) {
  if (RunAsElevated(ProgramArguments().c_str())) return 0;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
