// A game folder holds DLLs of its own (the engine's plugins, translation tools' hooks, now and
// then malware), and this program is run from there by design: every DLL it loads comes from the
// system folder.
#pragma once

#include <windows.h>

// Makes the system folder the only place DLLs are loaded from; the first thing the program does.
void RestrictDllSearchToSystemFolder();
// Loads a DLL of the system by its full path in the system folder, so that no DLL of that name
// lying beside the program can stand in for it; nullptr when it cannot. It stays loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);
