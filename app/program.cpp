#include "app/program.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "platform/platform.h"

namespace {
// The program's own initialisation: nothing to prepare beyond the platform layer.
void InitialiseProgram() {}
}  // namespace

int ProgramMain() {
  InitialiseRuntime();
  InitialiseProgram();
  RegisterExitRoutine(ReleaseGlobalTexts);
  LoadStartWindow(MainWindow);
  RunMessageLoop();
  return 0;
}
