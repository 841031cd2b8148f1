// Process start-up: the command line is not used.
#include <windows.h>

#include "app/program.h"
#include "platform/internal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearchToSystemFolder();
  ProgramMain();
  return EndProgram(QuitCode());
}
