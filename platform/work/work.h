// Long work: a button's handler on a thread of its own while the main thread keeps the window
// answering. The two share only what is here: the progress, under a lock, and the flags; and the
// taskbar's COM server, which the work loads between two steps once the window asks
// (taskbar_progress.h). Boxes the work shows are shown by the main thread, which the work waits for
// (RunOnMainThread).
#pragma once

#include <windows.h>

#include "platform/platform.h"
#include "platform/work/pure/progress_count.h"

// Starts `routine` on the work thread; `window` gets `endedMessage` once it has returned, with
// the work's number as its wParam. False when work is going on already or no thread could be
// made.
bool StartWork(Routine routine, HWND window, UINT endedMessage);
bool WorkGoingOn();
// On the main thread, once the ended message came: true when it is the news of the work going on,
// whose thread is then let go. The window may have heard of that end already
// (AnswerRunOnMainThread), and another work may have begun since.
bool FinishWork(WPARAM endedNumber);
bool OnWorkThread();

// 取消; closing the window asks the same, and that no more boxes come up.
void RequestCancel();
bool CancelRequested();
void RequestCloseAfterWork();
bool CloseAfterWork();

// What the window shows, copied under the lock.
struct WorkProgress {
  Text doing, file;
  ProgressCount count;
};
WorkProgress TakeProgress();
// How long the work has been at it, in milliseconds; time the main thread spent on a box for it
// does not count.
DWORD BusyMilliseconds();
// Around a box the main thread shows for the work.
void PauseWorkClock();
void ResumeWorkClock();

// For the file operations on the work thread: the operation at work in the current step has done
// `done` of its `total` units.
void CountStepDone(uint64_t done, uint64_t total);

// Runs `call(argument)` on the main thread and gives its result: the work thread waits while the
// main thread does it. The window StartWork was given gets kRunOnMainThread, which its procedure
// answers with AnswerRunOnMainThread.
constexpr UINT kRunOnMainThread = WM_APP + 0x66;
LRESULT RunOnMainThread(LRESULT (*call)(void*), void* argument);
// Answers the work thread, then takes no input until its handler has returned, or has shown that
// it goes on (progress, another call), or has been at it for a moment: a handler often returns
// right after its last box, and a click the player makes as the box goes must find the work over.
// True when the handler returned meanwhile: the work is over, its thread let go, and the window
// is to show so before anything else.
bool AnswerRunOnMainThread(LPARAM request);
