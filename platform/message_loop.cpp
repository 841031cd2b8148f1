/*
 * Runs the thread's message loop until a quit request, offering each message to HandleWindowKey
 * before normal dispatch.
 */
#include <windows.h>

#include "platform/internal.h"

namespace {
bool gLoopStarted;
int gQuitCode;
}  // namespace

bool MessageLoopStarted() { return gLoopStarted; }
int QuitCode() { return gQuitCode; }

void RunMessageLoop() {
  gLoopStarted = true;
  // With the window already gone, GetMessageW might wait forever; the quit code stays 0.
  if (!IsMainWindowAlive()) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleWindowKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  gQuitCode = static_cast<int>(message.wParam);
}
