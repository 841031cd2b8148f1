/*
 * Times how long a window leaves messages unanswered while following its process's peak memory.
 * Start takes first readings and launches two threads on the shared monitor; Stop raises the flag,
 * joins them, samples once more and returns the figures. While both run, Watch writes only the
 * silence figures and Follow only the peak, and Stop reads them after the join.
 */
#include "tests/e2e/responsiveness.h"

// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>

namespace {
const DWORD kInterval = 10;  // between two messages, in ms
const UINT kWait = 100;      // for one answer, in ms; a longer silence spans several messages

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
}  // namespace

ResponsivenessMonitor::ResponsivenessMonitor(HWND window, DWORD processId)
    : window_(window),
      process_(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId)) {
}

ResponsivenessMonitor::~ResponsivenessMonitor() {
  // The threads use this object and process_, so they must have ended before the handle is closed.
  Stop();
  if (process_) CloseHandle(process_);
}

bool ResponsivenessMonitor::Start() {
  PROCESS_MEMORY_COUNTERS memory = {};
  if (!process_ || !K32GetProcessMemoryInfo(process_, &memory, sizeof memory)) return false;
  // Assigning a new struct also resets the silence figures, so a second Start does not inherit the
  // first one's.
  figures_ = {.idleWorkingSetMiB = MiB(memory.WorkingSetSize)};
  figures_.peakWorkingSetMiB = MiB(memory.PeakWorkingSetSize);
  unansweredSince_ = -1;
  stopping_ = false;
  thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
  follower_ = CreateThread(nullptr, 0, Follow, this, 0, nullptr);
  // If just one thread was created, Stop joins it and clears its handle, so the result below is
  // false.
  if (!thread_ || !follower_) Stop();
  return thread_ != nullptr && follower_ != nullptr;
}

Responsiveness ResponsivenessMonitor::Stop() {
  if (!thread_ && !follower_) return figures_;
  stopping_ = true;
  for (HANDLE* thread : {&thread_, &follower_}) {
    if (!*thread) continue;
    WaitForSingleObject(*thread, INFINITE);
    CloseHandle(*thread);
    *thread = nullptr;
  }
  Sample();
  return figures_;
}

void ResponsivenessMonitor::Silence(double since) {
  const double length = Now() - since;
  if (length <= figures_.longestUnansweredMs) return;
  figures_.longestUnansweredMs = length;
  figures_.longestBeganAt = since;
}

// A failed reading leaves the highest peak so far in place.
void ResponsivenessMonitor::Sample() {
  PROCESS_MEMORY_COUNTERS memory = {};
  if (K32GetProcessMemoryInfo(process_, &memory, sizeof memory))
    figures_.peakWorkingSetMiB =
        std::max(figures_.peakWorkingSetMiB, MiB(memory.PeakWorkingSetSize));
}

DWORD WINAPI ResponsivenessMonitor::Watch(void* self) {
  auto& monitor = *static_cast<ResponsivenessMonitor*>(self);
  while (!monitor.stopping_) {
    const double sent = Now();
    if (!IsWindow(monitor.window_)) break;
    DWORD_PTR ignored;
    // Not SMTO_ABORTIFHUNG: a window the system takes for hung must still be timed to its answer.
    const bool answered =
        SendMessageTimeoutW(monitor.window_, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &ignored) != 0;
    if (answered) {
      // The silence runs from the first unanswered message, not the latest. With messages sent at
      // 1000, 1100 and 1200 ms, the first two timing out and the third answered at 1230, it is 230
      // ms rather than 30.
      monitor.Silence(monitor.unansweredSince_ >= 0 ? monitor.unansweredSince_ : sent);
      monitor.unansweredSince_ = -1;
    } else if (monitor.unansweredSince_ < 0) {
      monitor.unansweredSince_ = sent;
    }
    // After a timeout the next message goes out at once, since the wait itself has already spaced
    // them.
    if (answered) Sleep(kInterval);
  }
  // A silence that lasts to the end, or until the window went, counts as far as it went.
  if (monitor.unansweredSince_ >= 0) monitor.Silence(monitor.unansweredSince_);
  return 0;
}

DWORD WINAPI ResponsivenessMonitor::Follow(void* self) {
  auto& monitor = *static_cast<ResponsivenessMonitor*>(self);
  while (!monitor.stopping_) {
    monitor.Sample();
    Sleep(kInterval);
  }
  return 0;
}
