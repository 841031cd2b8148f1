// Checks of what any scenario may meet: the app's message boxes (waiting for one, how it looks,
// what surrounds it, answering it) and push buttons drawn by the control skin.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/probe_link.h"

struct BoxExpectation {
  std::string name;  // also the stem of its pictures' file names
  std::string caption;
  std::string text;
  // As the probe names a static control's icon: "none", ...; nullptr: any icon.
  const char* icon;
  std::vector<int> buttons = {IDOK};  // the buttons' ids, left to right
  int defaultButton = 0;              // 0: the first of them
  bool textBegins = false;            // the box's text need only begin with `text`
};

// A visible box of the process, or nullptr (a failed check) when none comes in time: the usual
// time, or `milliseconds` (before scaling).
HWND WaitForBox(DWORD processId, const std::string& name);
HWND WaitForBox(DWORD processId, const std::string& name, int milliseconds);
// Caption, text, the skinned buttons, the icon, no owner, and task-modal: the app's main window,
// if it has one yet, disabled meanwhile. Saves its pictures in `directory`.
void CheckBoxLooks(HWND box, const BoxExpectation& expected, HWND main,
                   const std::string& directory);
// Presses a button the way a click does (posted: the box runs its own modal loop); true once the
// box has closed.
bool Answer(HWND box, int button);
bool AnswerOk(HWND box);
// Answer, then checks that the app's main window is enabled again.
void AnswerAndCheckEnabled(HWND box, int button, const BoxExpectation& expected, HWND main);
// A push button of the skin: its own window procedure (from the probe's `inside` answer about
// its parent) and a purple face on the screen, not the system's grey.
void CheckSkinnedButton(const std::string& what, HWND button, const Fields& inside);
