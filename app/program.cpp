#include "app/main_window.h"
#include "patch/elevation.h"
#include "payloads/release.h"
#include "platform/platform.h"

namespace {
constexpr unsigned long kCarriesNoRelease = static_cast<unsigned long>(-1);
// The platform keeps the description for as long as the window lives.
WindowDescription mainWindow;
}  // namespace

void ProgramMain() {
  // The generic program, started on its own, has nothing to install.
  if (!LoadRelease()) {
    ShowMessageBox(
        "这是汉化补丁的通用程序，本身不含汉化内容，不能直接使用。请运行汉化组发布的补丁程序。",
        BoxIcon::Information, "错误");
    EndProcess(kCarriesNoRelease);
  }
  // Only the program itself, started again as administrator, passes a command line.
  const Text arguments = ProgramArguments();
  if (!arguments.empty()) RunElevated(arguments.c_str());
  InitialiseRuntime();
  mainWindow = MainWindowOf(CurrentRelease());
  LoadStartWindow(mainWindow);
  RunMessageLoop();
}
