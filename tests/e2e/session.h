// What a scenario has at hand once the main window is up.
#pragma once

#include <windows.h>

#include <string>

#include "tests/e2e/app_process.h"

struct Session {
  AppRun run;
  HWND main;
  std::string work;     // pictures go here
  std::string game;     // the app's own directory
  std::string program;  // the app's path
  int boxesExpected;    // boxes the scenario made the app show after its main window
  int starts;           // how many times the app was started
  NameOnCommandLine startedAs = NameOnCommandLine::Quoted;  // how its command line names the app
};
