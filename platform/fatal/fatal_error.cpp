/*
 * Blocks on a message box until it is closed, then ends the process with -1.
 */
#include "platform/fatal/fatal_error.h"

#include <windows.h>

void RaiseFatalError(FatalReason reason) {
  const wchar_t* detail =
      reason == FatalReason::OutOfMemory ? L"内存不足，无法继续运行。" : L"无法创建程序窗口。";
  MessageBoxW(nullptr, detail, L"严重错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
}
