#include "platform/window/taskbar_progress.h"

namespace {
enum ServerState : LONG { kNotAsked, kAsked, kLoading, kLoaded };
// Set by the window and by the work thread in turn; kLoaded whether or not the server was found.
volatile LONG gServer = kNotAsked;

LONG CurrentServerState() { return InterlockedCompareExchange(&gServer, 0, 0); }
}  // namespace

void LoadTaskbarServerIfAsked() {
  if (InterlockedCompareExchange(&gServer, kLoading, kAsked) != kAsked) return;
  // The object goes at once; the DLL stays loaded while the work thread's apartment lasts.
  void* taskbar = nullptr;
  if (SUCCEEDED(CreateComObject(CLSID_TaskbarList, IID_ITaskbarList3, &taskbar)))
    static_cast<ITaskbarList3*>(taskbar)->Release();
  InterlockedExchange(&gServer, kLoaded);
}

void TaskbarProgress::Prepare() {
  if (!unavailable_) InterlockedCompareExchange(&gServer, kAsked, kNotAsked);
}

void TaskbarProgress::Show(HWND window, ULONGLONG done, ULONGLONG whole) {
  if (unavailable_ || CurrentServerState() != kLoaded) return;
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
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  com_.Leave();
  window_ = nullptr;
  InterlockedExchange(&gServer, kNotAsked);
}
