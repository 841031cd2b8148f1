// A fatal error tells the user, skips the exit routine and ends the process with code -1.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/internal.h"

namespace {
bool gExitRoutineRan;

void MarkExitRoutine() { gExitRoutineRan = true; }

// Had the exit routine run after the fatal error, the process would end with this code instead.
void EndWithFive() { ExitProcess(5); }

// Closes this process's error box once it is up, as a user pressing OK would, after checking
// what it shows; an unexpected box ends the process with another code so the test fails.
DWORD WINAPI CloseErrorBox(void*) {
  for (int tries = 0; tries < 500; ++tries) {
    HWND box = FindWindowA("#32770", "严重错误");
    DWORD process = 0;
    if (box) GetWindowThreadProcessId(box, &process);
    if (box && process == GetCurrentProcessId()) {
      char text[256] = "";
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      if (lstrcmpA(text, "内存不足，无法继续运行。") != 0) ExitProcess(3);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(20);
  }
  ExitProcess(4);
}

[[noreturn]] void FailWithExitRoutineRegistered() {
  RegisterExitRoutine(EndWithFive);
  CloseHandle(CreateThread(nullptr, 0, CloseErrorBox, nullptr, 0, nullptr));
  RaiseFatalError(FatalReason::OutOfMemory);
}

TEST(FatalErrorDeathTest, ShowsTheErrorAndExitsWithMinusOneWithoutTheExitRoutine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailWithExitRoutineRegistered(), ::testing::ExitedWithCode(-1), "");
}

TEST(EndProgram, RunsTheExitRoutineOnceAndKeepsTheCode) {
  gExitRoutineRan = false;
  RegisterExitRoutine(MarkExitRoutine);
  EXPECT_EQ(EndProgram(0), 0);
  EXPECT_TRUE(gExitRoutineRan);
  gExitRoutineRan = false;
  EXPECT_EQ(EndProgram(0), 0);
  EXPECT_FALSE(gExitRoutineRan) << "the exit routine ran twice";
}
}  // namespace
