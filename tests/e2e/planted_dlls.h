// DLLs planted in the game folder under the names of system DLLs the program loads once it runs,
// with Wine told to prefer a DLL found beside the program, as Windows does for DLLs that are not
// among its known ones. None of them may be loaded.
#pragma once

#include <windows.h>

#include <string>

// Puts a marker DLL under each name into `directory`, and makes the processes started from now on
// look for those DLLs beside themselves first.
bool PlantDlls(const std::string& directory);
// No planted DLL was loaded by any process, and every module of the running app comes from the
// system folder (but the app itself and the driver's probe); `window` is one of the app's.
void CheckNoPlantedDllLoaded(const std::string& directory, HWND window);
