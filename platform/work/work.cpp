#include "platform/work/work.h"

#include "platform/handles/owned_handle.h"
#include "platform/libraries/com.h"
#include "platform/replacement/replacement_steps.h"
#include "platform/window/taskbar_progress.h"

namespace {
struct MainThreadCall {
  LRESULT (*call)(void*);
  void* argument;
};

// Written by the main thread before the work thread starts and after it ended; read by both, and
// by the thread reading a digest ahead, whose file operations ask whether they are work's.
struct Work {
  Work() { InitializeCriticalSection(&lock); }
  ~Work() { DeleteCriticalSection(&lock); }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  OwnedHandle thread;
  volatile LONG threadId = 0;  // a DWORD; read by any thread, so written and read whole
  HWND window = nullptr;
  UINT endedMessage = 0;
  Routine routine = nullptr;
  volatile LONG cancelled = 0;
  volatile LONG closing = 0;
  // Under the lock.
  CRITICAL_SECTION lock;
  Text doing, file;
  ProgressCount count;
  // The main thread's only.
  DWORD startTick = 0, pausedSince = 0, pausedFor = 0;
};

// Made before the program's entry runs, so that no thread ever meets it half made.
Work gWork;

class Locked {
 public:
  Locked() : lock_(gWork.lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

DWORD WINAPI RunWork(void*) {
  {
    // The run as administrator goes through the shell, which wants COM on its thread.
    ComApartment com;
    com.Enter();
    gWork.routine();
  }
  PostMessageW(gWork.window, gWork.endedMessage, 0, 0);
  return 0;
}
}  // namespace

bool StartWork(Routine routine, HWND window, UINT endedMessage) {
  if (gWork.thread.IsValid()) return false;
  gWork.window = window;
  gWork.endedMessage = endedMessage;
  gWork.routine = routine;
  InterlockedExchange(&gWork.cancelled, 0);
  InterlockedExchange(&gWork.closing, 0);
  {
    Locked locked;
    gWork.doing = Text();
    gWork.file = Text();
    gWork.count = ProgressCount();
  }
  gWork.startTick = GetTickCount();
  gWork.pausedSince = 0;
  gWork.pausedFor = 0;
  // Resumed once its id is known, which tells the work thread from the others.
  DWORD threadId = 0;
  gWork.thread.Reset(CreateThread(nullptr, 0, RunWork, nullptr, CREATE_SUSPENDED, &threadId));
  if (!gWork.thread.IsValid()) return false;
  InterlockedExchange(&gWork.threadId, static_cast<LONG>(threadId));
  ResumeThread(gWork.thread.get());
  return true;
}

bool WorkGoingOn() { return gWork.thread.IsValid(); }

void FinishWork() {
  if (!gWork.thread.IsValid()) return;
  WaitForSingleObject(gWork.thread.get(), INFINITE);
  gWork.thread.Close();
  InterlockedExchange(&gWork.threadId, 0);
}

bool OnWorkThread() {
  const DWORD threadId = static_cast<DWORD>(InterlockedCompareExchange(&gWork.threadId, 0, 0));
  return threadId != 0 && GetCurrentThreadId() == threadId;
}

void RequestCancel() { InterlockedExchange(&gWork.cancelled, 1); }

bool CancelRequested() { return InterlockedCompareExchange(&gWork.cancelled, 0, 0) != 0; }

void RequestCloseAfterWork() {
  InterlockedExchange(&gWork.closing, 1);
  RequestCancel();
}

bool CloseAfterWork() { return InterlockedCompareExchange(&gWork.closing, 0, 0) != 0; }

WorkProgress TakeProgress() {
  Locked locked;
  WorkProgress progress;
  progress.doing = Text(gWork.doing.c_str());
  progress.file = Text(gWork.file.c_str());
  progress.count = gWork.count;
  return progress;
}

DWORD BusyMilliseconds() {
  const DWORD now = GetTickCount();
  const DWORD paused = gWork.pausedFor + (gWork.pausedSince ? now - gWork.pausedSince : 0);
  return now - gWork.startTick - paused;
}

void PauseWorkClock() { gWork.pausedSince = GetTickCount(); }

void ResumeWorkClock() {
  if (!gWork.pausedSince) return;
  gWork.pausedFor += GetTickCount() - gWork.pausedSince;
  gWork.pausedSince = 0;
}

void CountStepDone(uint64_t done, uint64_t total) {
  if (!OnWorkThread()) return;
  // Between two pieces, as between two files: what the window cannot wait for.
  LoadTaskbarServerIfAsked();
  Locked locked;
  gWork.count.Fraction(done, total);
}

LRESULT RunOnMainThread(LRESULT (*call)(void*), void* argument) {
  MainThreadCall request = {call, argument};
  return SendMessageW(gWork.window, kRunOnMainThread, 0, reinterpret_cast<LPARAM>(&request));
}

LRESULT AnswerRunOnMainThread(LPARAM request) {
  const auto* call = reinterpret_cast<const MainThreadCall*>(request);
  return call->call(call->argument);
}

void BeginProgress(const char* doing, uint64_t whole) {
  if (!OnWorkThread()) return;
  ForgetFoldersWithoutTemporaries();
  Locked locked;
  gWork.doing = Text(doing);
  gWork.file = Text();
  gWork.count.Begin(whole);
}

void ProgressOnFile(const char* name, uint64_t share) {
  if (!OnWorkThread()) return;
  LoadTaskbarServerIfAsked();
  Locked locked;
  gWork.file = Text(name);
  gWork.count.Step(share);
}

bool WorkCancelled() { return OnWorkThread() && CancelRequested(); }
