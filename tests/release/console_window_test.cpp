#include "console_window.h"

#include <gtest/gtest.h>

namespace {
struct Start {
  const char* how;
  unsigned long processesOnConsole;  // what GetConsoleProcessList returns; 0 with no console
  bool inputIsConsole;
  bool outputIsConsole;
  bool waits;
};

const Start kStarts[] = {
    {"from Explorer, its console its own", 1, true, true, true},
    {"from cmd, sharing its console", 2, true, true, false},
    {"from a script under cmd", 3, true, true, false},
    {"output redirected to a file or pipe", 1, true, false, false},
    {"input from a file or pipe", 1, false, true, false},
    {"with no console at all", 0, false, false, false},
};

TEST(ConsoleWindow, WaitsForAKeyOnlyWhereTheConsoleIsItsOwn) {
  for (const Start& start : kStarts)
    EXPECT_EQ(
        WaitsForKeyAtEnd(start.processesOnConsole, start.inputIsConsole, start.outputIsConsole),
        start.waits)
        << start.how;
}
}  // namespace
