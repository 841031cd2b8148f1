// The progress on the window's taskbar button, where Windows has it (ITaskbarList3, Windows 7 on);
// elsewhere nothing shows and nothing fails. Its COM server is a DLL that takes tens of
// milliseconds to load (40 ms under qemu-i386), too long for the window to stop answering: the
// window asks for it, the work thread loads it between two pieces, and only then does the button
// show progress.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include "platform/libraries/com.h"

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;
  ~TaskbarProgress() { Clear(); }

  // Asks the work thread for the server; Show shows nothing until it has loaded it.
  void Prepare();
  void Show(HWND window, ULONGLONG done, ULONGLONG whole);
  // The button as it was; lets the interface go.
  void Clear();

 private:
  HWND window_ = nullptr;
  ComApartment com_;
  ITaskbarList3* taskbar_ = nullptr;
  bool unavailable_ = false;  // the system has none: not asked again
};

// On the work thread, in its COM apartment: loads the server once the window has asked for it.
void LoadTaskbarServerIfAsked();
