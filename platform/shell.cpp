// The shell is loaded only when an address is opened: under Wine, loading shell32 at start-up
// adds a fifth to the time before the first box appears. It is loaded by its full path in the
// system directory, so that no shell32.dll lying beside the program can stand in for it.
#include <windows.h>

#include "platform/platform.h"

namespace {
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

ShellExecuteFunction LoadShellExecute() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  const char name[] = "\\shell32.dll";
  if (length == 0 || length + sizeof name > sizeof path) return nullptr;
  lstrcpyA(path + length, name);
  HMODULE shell = LoadLibraryA(path);
  if (!shell) return nullptr;
  return reinterpret_cast<ShellExecuteFunction>(
      reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteA")));
}
}  // namespace

void OpenUrl(AnsiText address) {
  static ShellExecuteFunction shellExecute = LoadShellExecute();
  if (!shellExecute) return;
  HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  shellExecute(owner, "open", address ? address : "", nullptr, nullptr, SW_SHOWNORMAL);
}
