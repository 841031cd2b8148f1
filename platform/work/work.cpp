#include "platform/work/work.h"

#include "platform/handles/owned_handle.h"
#include "platform/libraries/com.h"
#include "platform/replacement/replacement_steps.h"
#include "platform/window/taskbar_progress.h"
#include "platform/work/pure/work_numbers.h"

namespace {
// How long the main thread takes no input after a box while the work neither ends nor shows that
// it goes on: about as long as a work is at it before its progress shows.
constexpr DWORD kHoldAfterBoxMilliseconds = 300;

struct MainThreadCall {
  LRESULT (*call)(void*);
  void* argument;
};

// Written by the main thread before the work thread starts and after it ended; read by both, and
// by the thread reading a digest ahead, whose file operations ask whether they are work's.
struct Work {
  Work()
      : returned(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        goesOn(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&lock);
  }
  ~Work() { DeleteCriticalSection(&lock); }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  OwnedHandle thread;
  volatile LONG threadId = 0;  // a DWORD; read by any thread, so written and read whole
  HWND window = nullptr;
  UINT endedMessage = 0;
  Routine routine = nullptr;
  // Set by the work thread: its handler returned; it shows it goes on after a box the main thread
  // answered.
  OwnedHandle returned, goesOn;
  volatile LONG cancelled = 0;
  volatile LONG closing = 0;
  // Under the lock.
  CRITICAL_SECTION lock;
  Text doing, file;
  ProgressCount count;
  // The main thread's only.
  WorkNumbers numbers;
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

// The work thread; `number` is the work's.
DWORD WINAPI RunWork(void* number) {
  {
    // The run as administrator goes through the shell, which wants COM on its thread.
    ComApartment com;
    com.Enter();
    gWork.routine();
  }
  SetEvent(gWork.returned.get());
  PostMessageW(gWork.window, gWork.endedMessage, reinterpret_cast<WPARAM>(number), 0);
  return 0;
}

void ShowGoingOn() {
  if (OnWorkThread()) SetEvent(gWork.goesOn.get());
}

// On the main thread after answering the work: answers sent messages and paints, taking no other
// message, until the handler returned (true), or it goes on or the moment has passed (false).
// Input waits in the queue meanwhile; it is not lost.
bool HoldUntilHandlerReturns() {
  HANDLE events[] = {gWork.returned.get(), gWork.goesOn.get()};
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD held = GetTickCount() - start;
    if (held >= kHoldAfterBoxMilliseconds) return false;
    const DWORD woken = MsgWaitForMultipleObjectsEx(2, events, kHoldAfterBoxMilliseconds - held,
                                                    QS_SENDMESSAGE | QS_PAINT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 2) return false;
    MSG message;
    // A peek answers the messages other threads sent; then one paint, the time looked at again
    // before the next.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&message);
  }
}
}  // namespace

bool StartWork(Routine routine, HWND window, UINT endedMessage) {
  if (gWork.thread.IsValid()) return false;
  ResetEvent(gWork.returned.get());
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
  const uint32_t number = gWork.numbers.Begin();
  gWork.thread.Reset(CreateThread(nullptr, 0, RunWork, reinterpret_cast<void*>(uintptr_t{number}),
                                  CREATE_SUSPENDED, &threadId));
  if (!gWork.thread.IsValid()) {
    gWork.numbers.End(number);
    return false;
  }
  InterlockedExchange(&gWork.threadId, static_cast<LONG>(threadId));
  ResumeThread(gWork.thread.get());
  return true;
}

bool WorkGoingOn() { return gWork.thread.IsValid(); }

bool FinishWork(WPARAM endedNumber) {
  if (!gWork.thread.IsValid() || !gWork.numbers.End(static_cast<uint32_t>(endedNumber)))
    return false;
  // The handler has returned: the thread is on its way out.
  WaitForSingleObject(gWork.thread.get(), INFINITE);
  gWork.thread.Close();
  InterlockedExchange(&gWork.threadId, 0);
  return true;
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
  ShowGoingOn();
  return SendMessageW(gWork.window, kRunOnMainThread, 0, reinterpret_cast<LPARAM>(&request));
}

bool AnswerRunOnMainThread(LPARAM request) {
  const auto* call = reinterpret_cast<const MainThreadCall*>(request);
  const LRESULT answer = call->call(call->argument);
  // Cleared before the work thread can go on, so that only what it does after this answer counts.
  ResetEvent(gWork.goesOn.get());
  ReplyMessage(answer);
  return HoldUntilHandlerReturns() && FinishWork(gWork.numbers.current());
}

void BeginProgress(const char* doing, uint64_t whole) {
  if (!OnWorkThread()) return;
  ShowGoingOn();
  ForgetFoldersWithoutTemporaries();
  Locked locked;
  gWork.doing = Text(doing);
  gWork.file = Text();
  gWork.count.Begin(whole);
}

void ProgressOnFile(const char* name, uint64_t share) {
  if (!OnWorkThread()) return;
  ShowGoingOn();
  LoadTaskbarServerIfAsked();
  Locked locked;
  gWork.file = Text(name);
  gWork.count.Step(share);
}

bool WorkCancelled() { return OnWorkThread() && CancelRequested(); }
