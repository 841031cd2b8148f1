// Process start-up: the DLL search is narrowed before anything else can load one, then the program
// runs.
#include <windows.h>

#include "platform/libraries/dll_search.h"
#include "platform/platform.h"
#include "platform/process/lifetime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearchToSystemFolder();
  ProgramMain();
  return EndProgram();
}
