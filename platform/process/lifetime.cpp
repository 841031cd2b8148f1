#include "platform/process/lifetime.h"

#include "platform/paths/program_folder.h"
#include "platform/process/message_loop.h"
#include "platform/skin/control_skin.h"
#include "platform/window/main_window.h"

void InitialiseRuntime() {
  EstablishProgramFolder();
  RegisterMainWindowClass();
}

// The window let go of what it held when it was destroyed; the skin's hook and subclasses go
// before the process does.
int EndProgram() {
  DisableControlSkin();
  return QuitCode();
}
