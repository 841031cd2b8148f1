/*
 * Compares the start-up of the app with that of two small programs beside the driver.
 * MeasureStartup prepares a game directory and runs each program once a round; Measure times its
 * box, reads its peak memory and, where asked, clicks OK and has PaintedAfter watch the screen
 * until it is still. A figure that could not be taken stays at -1, which fails the closing check,
 * while the ratios and goals are only noted.
 */
#include "tests/e2e/startup.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/e2e/app_process.h"
#include "tests/e2e/bench_figures.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/release_record.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kBoxTimeout = 10000;
const int kPaintTimeout = 10000;
const double kPaintSettled = 500;  // ms without a change after which the window counts as painted

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
  double toBox = -1;      // ms from CreateProcess to the visible box
  double peakMiB = -1;    // peak working set while the box is up
  double toPainted = -1;  // ms from OK to the window painted as it stays
};

// The time from `from` until the client area of the program's window reaches the look it keeps.
double PaintedAfter(DWORD process, double from) {
  HWND window = nullptr;
  const auto shown = [&] {
    window = FindMainWindow(process);
    return window && IsWindowVisible(window);
  };
  if (!WaitUntil(shown, kPaintTimeout)) return -1;
  std::vector<unsigned char> last, now;
  double changed = Now();
  // The result is the time of the last change, without the quiet spell that confirms it: if the
  // picture last differs 120 ms after `from`, the loop runs on to about 620 ms and 120 is
  // returned.
  while (Now() - changed < kPaintSettled && Now() - from < Scaled(kPaintTimeout)) {
    RECT client;
    GetClientRect(window, &client);
    // A RECT is converted as its two corner points, from client to screen coordinates, which the
    // capture expects. Doing so on every pass follows a window that moves or changes size.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Read before the capture, so the time the capture takes is not added to the figure.
    const double at = Now();
    if (!CaptureScreenArea(client, now)) return -1;
    // `last` starts empty, so the first picture with any pixels counts as a change.
    if (now != last) {
      changed = at;
      last.swap(now);
    }
    Sleep(1);
  }
  return changed - from;
}

Figures Measure(const std::string& exe, const std::string& directory, bool painted) {
  Figures figures;
  const double start = Now();
  AppRun run;
  if (!StartApp(exe, directory, "", run)) return figures;
  const DWORD process = run.process.dwProcessId;
  HWND box = nullptr;
  // The signed difference keeps the deadline right when the tick count wraps: at 0xFFFFFFF0 with
  // an end of 0x10 it is -32, so 32 ms remain.
  const DWORD end = GetTickCount() + Scaled(kBoxTimeout);
  while (!box && static_cast<LONG>(GetTickCount() - end) < 0) {
    box = FindVisibleBox(process);
    if (!box) Sleep(1);
  }
  if (box) {
    // Taken before the memory query, so that query's cost stays out of the start-up time.
    figures.toBox = Now() - start;
    PROCESS_MEMORY_COUNTERS memory = {};
    if (K32GetProcessMemoryInfo(run.process.hProcess, &memory, sizeof memory))
      figures.peakMiB = memory.PeakWorkingSetSize / (1024.0 * 1024.0);
    if (painted) {
      const double ok = Now();
      // Posting returns without waiting for the click to be handled, so PaintedAfter can begin
      // watching while the program responds.
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      figures.toPainted = PaintedAfter(process, ok);
    }
  }
  EndApp(run);
  return figures;
}

struct Program {
  std::string name, exe;
  bool painted;
  std::vector<Figures> runs;
  // The pointer to member chooses which figure is gathered. A failed run's -1 goes in as well, so
  // the median is meaningful only where Complete holds for that figure.
  double Median(double Figures::*figure) const {
    std::vector<double> values;
    for (const Figures& run : runs) values.push_back(run.*figure);
    // The leading :: is needed because the member function hides the free one of the same name.
    return ::Median(values);
  }
  bool Complete(double Figures::*figure) const {
    for (const Figures& run : runs)
      if (run.*figure < 0) return false;
    return true;
  }
};

void Report(const Program& program, double Figures::*figure, const char* what, const char* unit) {
  std::string list;
  for (const Figures& run : program.runs) list += " " + Format(run.*figure);
  Note(program.name + " " + what + " (" + unit + "):" + list + ", median " +
       Format(program.Median(figure), "%.1f"));
}

void Ratio(const char* what, const Program& program, const Program& baseline,
           double Figures::*figure, const char* goal) {
  // A baseline that is zero or negative, as when its runs failed, prints a ratio of 0 instead of
  // dividing by it.
  const double base = baseline.Median(figure);
  Note(std::string("ratio ") + what + " " + program.name + "/" + baseline.name + ": " +
       Format(base > 0 ? program.Median(figure) / base : 0, "%.2f") + " (goal " + goal + ")");
}
}  // namespace

void MeasureStartup(const std::string& app, const std::string& work) {
  const std::string game = work + "\\game";
  // Without a separator find_last_of returns npos, and adding 1 wraps it to 0, so the whole string
  // is taken as the file name.
  const std::string exe = game + "\\" + app.substr(app.find_last_of("\\/") + 1);
  if (!CheckTrue("game directory prepared", MakeDirectory(game) && CopyFileTo(app, exe) &&
                                                MakeEmptyFile(game + "\\" + Release().marker)))
    return;
  const int runs = BenchRounds();
  Program programs[] = {{"app", exe, true, {}},
                        {"fair_minimal", OwnDirectory() + "\\fair_minimal.exe", true, {}},
                        {"minimal_box", OwnDirectory() + "\\minimal_box.exe", false, {}}};
  // Each round runs all the programs in turn, so a slow spell of the machine is spread over them
  // rather than falling on one program's runs.
  for (int i = 0; i < runs; ++i)
    for (Program& program : programs)
      program.runs.push_back(Measure(program.exe, game, program.painted));

  bool complete = true;
  for (const Program& program : programs) {
    // The painted figure is required only where it was asked for; minimal_box keeps -1 there and
    // would otherwise fail the check.
    complete = complete && program.Complete(&Figures::toBox) &&
               program.Complete(&Figures::peakMiB) &&
               (!program.painted || program.Complete(&Figures::toPainted));
    Report(program, &Figures::toBox, "start-up to the box", "ms");
    Report(program, &Figures::peakMiB, "peak working set at the box", "MiB");
    if (program.painted) Report(program, &Figures::toPainted, "OK to painted", "ms");
  }
  CheckTrue("every run showed its box, its memory and, where asked, its painted window", complete);
  // These references rely on the order of the array above.
  const Program &measured = programs[0], &fair = programs[1], &bare = programs[2];
  Ratio("start-up to the box", measured, fair, &Figures::toBox, "<= 1.10");
  Ratio("start-up to the box", measured, bare, &Figures::toBox, "none");
  Ratio("OK to painted", measured, fair, &Figures::toPainted, "<= 1.10");
  Note("peak working set at the box, app - fair_minimal: " +
       Format(measured.Median(&Figures::peakMiB) - fair.Median(&Figures::peakMiB), "%.1f") +
       " MiB (goal <= 1.5)");
}
