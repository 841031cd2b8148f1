#include "platform/libraries/dll_search.h"

#include "platform/text/pure/owned_string.h"

// Before anything else, every DLL the program loads from then on, directly or through Windows, is
// looked for in the system folder only. SetDefaultDllDirectories is missing on a Windows 7 without
// its update KB2533623: there at least the current directory leaves the search.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefaultDllDirectories = FunctionOf<SetDefaultDllDirectoriesFunction>(
      GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
    SetDllDirectoryW(L"");
}

WideText InSystemFolder(const wchar_t* name) {
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  WideText path;
  if (length == 0 || length >= MAX_PATH) return path;
  path.Append(directory, length).Append(L"\\").Append(name);
  return path;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const WideText path = InSystemFolder(name);
  return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}
