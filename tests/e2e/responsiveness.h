// Watching the app while its work runs, as a player's system does: whether its main window goes
// on answering messages, and how much memory the process takes.
#pragma once

#include <windows.h>

#include <atomic>

struct Responsiveness {
  double longestUnansweredMs = 0;  // the longest time a message to the main window waited
  double longestBeganAt = -1;      // when it was sent, in the driver's milliseconds (Now)
  double peakWorkingSetMiB = 0;    // the process's peak working set, over its whole life
  double idleWorkingSetMiB = 0;    // its working set when the monitor began, the window idle
};

// From Start to Stop a thread of the driver sends the main window WM_NULL every 10 ms, as Windows
// does to tell whether a window hangs, and keeps the longest time one went unanswered; a second
// thread follows the peak working set, so the figure holds even when the process has ended by
// Stop. The first thread calls on the system only while it times a message: a stall of Wine's
// server, which every process waits for, is timed rather than slept through.
class ResponsivenessMonitor {
 public:
  ResponsivenessMonitor(HWND window, DWORD processId);
  ~ResponsivenessMonitor();
  ResponsivenessMonitor(const ResponsivenessMonitor&) = delete;
  ResponsivenessMonitor& operator=(const ResponsivenessMonitor&) = delete;
  // Samples the idle working set, then starts watching; false when the process cannot be read.
  bool Start();
  Responsiveness Stop();

 private:
  static DWORD WINAPI Watch(void* self);
  static DWORD WINAPI Follow(void* self);
  // A message sent at `since` was answered, or the watch ended, now.
  void Silence(double since);
  void Sample();

  HWND window_;
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE follower_ = nullptr;
  std::atomic<bool> stopping_{false};
  Responsiveness figures_;
  double unansweredSince_ = -1;  // when the first message still unanswered was sent; -1: none
};
