#include "console_window.h"

bool WaitsForKeyAtEnd(unsigned long processesOnConsole, bool inputIsConsole, bool outputIsConsole) {
  return processesOnConsole == 1 && inputIsConsole && outputIsConsole;
}

const char kCloseWindowPrompt[] = "\n按任意键关闭此窗口。\nPress any key to close this window.\n";
