#include "platform/work/work.h"

#include <utility>

#include "platform/handles/owned_handle.h"
#include "platform/libraries/com.h"
#include "platform/replacement/replacement_steps.h"

namespace {
struct MainThreadCall {
  LRESULT (*call)(void*);
  void* argument;
};

// Written by the main thread before the work thread starts and after it ended; read by both.
struct Work {
  OwnedHandle thread;
  DWORD threadId = 0;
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

Work& TheWork() {
  static Work work;
  static bool made = false;
  if (!made) {
    InitializeCriticalSection(&work.lock);
    made = true;
  }
  return work;
}

class Locked {
 public:
  Locked() : lock_(TheWork().lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

DWORD WINAPI RunWork(void*) {
  Work& work = TheWork();
  {
    // The run as administrator goes through the shell, which wants COM on its thread.
    ComApartment com;
    com.Enter();
    work.routine();
  }
  PostMessageW(work.window, work.endedMessage, 0, 0);
  return 0;
}
}  // namespace

bool StartWork(Routine routine, HWND window, UINT endedMessage) {
  Work& work = TheWork();
  if (work.thread.IsValid()) return false;
  work.window = window;
  work.endedMessage = endedMessage;
  work.routine = routine;
  InterlockedExchange(&work.cancelled, 0);
  InterlockedExchange(&work.closing, 0);
  {
    Locked locked;
    work.doing = Text();
    work.file = Text();
    work.count = ProgressCount();
  }
  work.startTick = GetTickCount();
  work.pausedSince = 0;
  work.pausedFor = 0;
  // Resumed once its id is known, which tells the work thread from the others.
  work.thread.Reset(CreateThread(nullptr, 0, RunWork, nullptr, CREATE_SUSPENDED, &work.threadId));
  if (!work.thread.IsValid()) return false;
  ResumeThread(work.thread.get());
  return true;
}

bool WorkGoingOn() { return TheWork().thread.IsValid(); }

void FinishWork() {
  Work& work = TheWork();
  if (!work.thread.IsValid()) return;
  WaitForSingleObject(work.thread.get(), INFINITE);
  work.thread.Close();
  work.threadId = 0;
}

bool OnWorkThread() {
  const Work& work = TheWork();
  return work.threadId != 0 && GetCurrentThreadId() == work.threadId;
}

void RequestCancel() { InterlockedExchange(&TheWork().cancelled, 1); }

bool CancelRequested() { return InterlockedCompareExchange(&TheWork().cancelled, 0, 0) != 0; }

void RequestCloseAfterWork() {
  InterlockedExchange(&TheWork().closing, 1);
  RequestCancel();
}

bool CloseAfterWork() { return InterlockedCompareExchange(&TheWork().closing, 0, 0) != 0; }

WorkProgress TakeProgress() {
  Work& work = TheWork();
  Locked locked;
  WorkProgress progress;
  progress.doing = Text(work.doing.c_str());
  progress.file = Text(work.file.c_str());
  progress.count = work.count;
  return progress;
}

DWORD BusyMilliseconds() {
  const Work& work = TheWork();
  const DWORD now = GetTickCount();
  const DWORD paused = work.pausedFor + (work.pausedSince ? now - work.pausedSince : 0);
  return now - work.startTick - paused;
}

void PauseWorkClock() { TheWork().pausedSince = GetTickCount(); }

void ResumeWorkClock() {
  Work& work = TheWork();
  if (!work.pausedSince) return;
  work.pausedFor += GetTickCount() - work.pausedSince;
  work.pausedSince = 0;
}

void CountStepDone(uint64_t done, uint64_t total) {
  if (!OnWorkThread()) return;
  Locked locked;
  TheWork().count.Fraction(done, total);
}

LRESULT RunOnMainThread(LRESULT (*call)(void*), void* argument) {
  const Work& work = TheWork();
  MainThreadCall request = {call, argument};
  return SendMessageW(work.window, kRunOnMainThread, 0, reinterpret_cast<LPARAM>(&request));
}

LRESULT AnswerRunOnMainThread(LPARAM request) {
  const auto* call = reinterpret_cast<const MainThreadCall*>(request);
  return call->call(call->argument);
}

void BeginProgress(const char* doing, uint64_t whole) {
  if (!OnWorkThread()) return;
  ForgetFoldersWithoutTemporaries();
  Work& work = TheWork();
  Locked locked;
  work.doing = Text(doing);
  work.file = Text();
  work.count.Begin(whole);
}

void ProgressOnFile(const char* name, uint64_t share) {
  if (!OnWorkThread()) return;
  Work& work = TheWork();
  Locked locked;
  work.file = Text(name);
  work.count.Step(share);
}

bool WorkCancelled() { return OnWorkThread() && CancelRequested(); }
