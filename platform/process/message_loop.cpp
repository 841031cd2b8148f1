// The message loop: it runs while the main window lives, and the window's keys are handled before
// the usual translation and dispatch.
#include "platform/process/message_loop.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/window/main_window.h"

namespace {
int gQuitCode;
}  // namespace

int QuitCode() { return gQuitCode; }

void RunMessageLoop() {
  if (!IsMainWindowAlive()) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleWindowKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  gQuitCode = static_cast<int>(message.wParam);
}
