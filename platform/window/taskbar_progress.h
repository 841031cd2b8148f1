// The progress on the window's taskbar button, where Windows has it (ITaskbarList3, Windows 7 on);
// elsewhere nothing shows and nothing fails.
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

  void Show(HWND window, ULONGLONG done, ULONGLONG whole);
  // The button as it was; lets the interface go.
  void Clear();

 private:
  HWND window_ = nullptr;
  ComApartment com_;
  ITaskbarList3* taskbar_ = nullptr;
  bool unavailable_ = false;  // the system has none: not asked again
};
