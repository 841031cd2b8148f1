// A game folder holds DLLs of its own (the engine's plugins, translation tools' hooks, now and
// then malware), and this program is run from there by design. So before anything else, every
// DLL it loads from then on, directly or through Windows, is looked for in the system folder
// only. SetDefaultDllDirectories is missing on a Windows 7 without its update KB2533623: there
// at least the current directory leaves the search.
#include "platform/process/dll_search.h"

#include <windows.h>

void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefaultDllDirectories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
    SetDllDirectoryW(L"");
}
