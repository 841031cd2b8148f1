#include "app/program.h"

#include "app/main_window.h"
#include "patch/elevation.h"
#include "platform/platform.h"

void ProgramMain() {
  // Only the program itself, started again as administrator, passes a command line.
  const Text arguments = ProgramArguments();
  if (!arguments.empty()) RunElevated(arguments.c_str());
  InitialiseRuntime();
  LoadStartWindow(MainWindow);
  RunMessageLoop();
}
