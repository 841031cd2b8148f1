// A fatal error tells the user and ends the process with code -1.
#include "platform/fatal/fatal_error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"
#include "platform/process/lifetime.h"
#include "platform/skin/control_skin.h"

namespace {
// Closes this process's error box once it is up, as a user pressing OK would, after checking
// what it shows; an unexpected box ends the process with another code so the test fails.
DWORD WINAPI CloseErrorBox(void*) {
  for (int tries = 0; tries < 500; ++tries) {
    HWND box = FindWindowW(L"#32770", L"严重错误");
    DWORD process = 0;
    if (box) GetWindowThreadProcessId(box, &process);
    if (box && process == GetCurrentProcessId()) {
      wchar_t text[256] = L"";
      GetDlgItemTextW(box, 0xFFFF, text, 256);
      if (lstrcmpW(text, L"内存不足，无法继续运行。") != 0) ExitProcess(3);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(20);
  }
  ExitProcess(4);
}

[[noreturn]] void FailForWantOfMemory() {
  CloseHandle(CreateThread(nullptr, 0, CloseErrorBox, nullptr, 0, nullptr));
  RaiseFatalError(FatalReason::OutOfMemory);
}

TEST(FatalErrorDeathTest, ShowsTheErrorAndExitsWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailForWantOfMemory(), ::testing::ExitedWithCode(-1), "");
}

TEST(EndProgram, SwitchesTheSkinOffAndGivesTheQuitCode) {
  EnableControlSkin(SkinScheme::Heather);
  EXPECT_EQ(EndProgram(), 0);
  EXPECT_FALSE(DisableControlSkin()) << "the skin was left on";
}
}  // namespace
