// Process start-up: the command line is not used. The DLL search is narrowed before anything else
// can load one.
#include <windows.h>

#include "app/program.h"
#include "platform/libraries/dll_search.h"
#include "platform/process/lifetime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearchToSystemFolder();
  ProgramMain();
  return EndProgram();
}
