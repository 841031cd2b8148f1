#include "app/program.h"

#include "app/main_window.h"
#include "platform/platform.h"

void ProgramMain() {
  InitialiseRuntime();
  LoadStartWindow(MainWindow);
  RunMessageLoop();
}
