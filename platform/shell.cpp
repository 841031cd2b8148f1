#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "platform/platform.h"

void OpenUrl(AnsiText address) {
  HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  ShellExecuteA(owner, "open", address ? address : "", nullptr, nullptr, SW_SHOWNORMAL);
}
