/*
 * Creates the taskbar interface on the first Show and reuses it until Clear; once creation or
 * HrInit fails, later calls show nothing.
 */
#include "platform/window/taskbar_progress.h"

void TaskbarProgress::Show(HWND window, ULONGLONG done, ULONGLONG whole) {
  if (unavailable_) return;
  if (!taskbar_) {
    void* taskbar = nullptr;
    if (!com_.Enter() || FAILED(CreateComObject(CLSID_TaskbarList, IID_ITaskbarList3, &taskbar))) {
      unavailable_ = true;
      return Clear();
    }
    taskbar_ = static_cast<ITaskbarList3*>(taskbar);
    window_ = window;
    if (FAILED(taskbar_->HrInit())) {
      unavailable_ = true;
      return Clear();
    }
  }
  taskbar_->SetProgressValue(window_, done, whole ? whole : 1);
}

void TaskbarProgress::Clear() {
  if (taskbar_) {
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    // Released before COM is left, since the interface must not outlive the apartment.
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  com_.Leave();
  window_ = nullptr;
}
