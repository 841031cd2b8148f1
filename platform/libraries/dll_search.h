// A game folder holds DLLs of its own (the engine's plugins, translation tools' hooks, now and
// then malware), and this program is run from there by design: every DLL it loads comes from the
// system folder.
#pragma once

#include <windows.h>

#include "platform/text/pure/owned_string.h"

// Makes the system folder the only place DLLs are loaded from; the first thing the program does.
void RestrictDllSearchToSystemFolder();
// A function of a loaded DLL by name, in its own type; nullptr when the DLL or the function is
// missing, as newer functions are on Windows 7.
template <typename Function>
Function FunctionOf(HMODULE library, const char* name) {
  return library
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)))
             : nullptr;
}

// A function of a loaded DLL, named once and typed from the headers' own declaration of it, which
// decltype only reads: the program imports nothing by that name.
#define SYSTEM_FUNCTION(library, name) FunctionOf<decltype(&name)>(library, #name)

// The full path of a file of that name in the system folder; empty where the folder is unknown.
WideText InSystemFolder(const wchar_t* name);
// Loads a DLL of the system by its full path in the system folder, so that no DLL of that name
// lying beside the program can stand in for it; nullptr when it cannot. It stays loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);
