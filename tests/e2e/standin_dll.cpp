// Stands in for a DLL that a release installs into the game folder (a loader beside the game, a
// plugin of the engine's): a Windows DLL of the game's machine, which the release kit takes as
// one. Each is built with its own name inside (STANDIN_NAME), so that no two are the same bytes.
#include <windows.h>

extern "C" __declspec(dllexport) const char* StandInName() { return STANDIN_NAME; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return TRUE; }
