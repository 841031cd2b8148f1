// Message boxes: task-modal and without an owner, so that the main window takes no input while one
// is open.
#include <windows.h>

#include "platform/platform.h"
#include "platform/text/utf16.h"

void ShowMessageBox(const char* text, BoxIcon icon, const char* caption) {
  const UINT iconFlag = icon == BoxIcon::Information ? MB_ICONINFORMATION : 0;
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_TASKMODAL | iconFlag);
}

bool AskToRetry(const char* text, const char* caption) {
  return MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(),
                     MB_TASKMODAL | MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
}

bool AskToGoAhead(const char* text, const char* caption) {
  return MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(),
                     MB_TASKMODAL | MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
