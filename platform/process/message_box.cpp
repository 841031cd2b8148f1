// Message boxes: task-modal and without an owner, so that the main window takes no input while one
// is open. Long work's boxes are shown by the main thread, whose buttons are skinned and whose
// window they keep from input; once the player closed the window, none comes up.
#include <windows.h>

#include "platform/platform.h"
#include "platform/text/utf16.h"
#include "platform/work/work.h"

namespace {
struct BoxRequest {
  const char* text;
  const char* caption;
  UINT flags;
};

LRESULT ShowBoxHere(void* request) {
  const auto& box = *static_cast<const BoxRequest*>(request);
  PauseWorkClock();
  const int answer =
      MessageBoxW(nullptr, Widen(box.text).c_str(), Widen(box.caption).c_str(), box.flags);
  ResumeWorkClock();
  return answer;
}

// The button the player chose; 0 for a box that never came up.
int Box(const char* text, const char* caption, UINT flags) {
  BoxRequest request = {text, caption, MB_TASKMODAL | flags};
  if (!OnWorkThread()) return static_cast<int>(ShowBoxHere(&request));
  if (CloseAfterWork()) return 0;
  return static_cast<int>(RunOnMainThread(ShowBoxHere, &request));
}
}  // namespace

void ShowMessageBox(const char* text, BoxIcon icon, const char* caption) {
  Box(text, caption, icon == BoxIcon::Information ? MB_ICONINFORMATION : 0);
}

bool AskToRetry(const char* text, const char* caption) {
  return Box(text, caption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
}

bool AskToGoAhead(const char* text, const char* caption) {
  return Box(text, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
