#include "app/program.h"

#include "app/main_window.h"
#include "platform/platform.h"

int ProgramMain() {
  InitialiseRuntime();
  LoadStartWindow(MainWindow);
  RunMessageLoop();
  return 0;
}
