// The shell is loaded only when an address is opened: under Wine, loading shell32 at start-up
// adds a fifth to the time before the first box appears. It is loaded by its full path in the
// system directory, so that no shell32.dll lying beside the program can stand in for it.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/libraries/dll_search.h"
#include "platform/platform.h"
#include "platform/text/utf16.h"

void OpenUrl(const char* address) {
  static const auto shellExecute =
      SYSTEM_FUNCTION(LoadSystemLibrary(L"shell32.dll"), ShellExecuteW);
  if (!shellExecute) return;
  HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
  shellExecute(owner, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
