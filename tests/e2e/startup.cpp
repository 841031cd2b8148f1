#include "tests/e2e/startup.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/e2e/app_process.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kRuns = 7;
const int kBoxTimeout = 10000;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

// Milliseconds until the program shows a box, or a negative number when it does not.
double TimeToFirstBox(const std::string& exe, const std::string& directory) {
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  AppRun run;
  if (!StartApp(exe, directory, "", run)) return -1;
  const DWORD end = GetTickCount() + Scaled(kBoxTimeout);
  bool shown = false;
  while (!shown && static_cast<LONG>(GetTickCount() - end) < 0) {
    shown = FindVisibleBox(run.process.dwProcessId) != nullptr;
    if (!shown) Sleep(1);
  }
  QueryPerformanceCounter(&now);
  EndApp(run);
  return shown ? 1000 * Seconds(start, now) : -1;
}

std::string Format(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.0f", value);
  return text;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

void MeasureStartup(const std::string& app, const std::string& work) {
  const std::string game = work + "\\game";
  const std::string exe = game + "\\" + app.substr(app.find_last_of("\\/") + 1);
  const std::string minimal = OwnDirectory() + "\\minimal_box.exe";
  if (!CheckTrue("game directory prepared", MakeDirectory(game) && CopyFileTo(app, exe) &&
                                                MakeEmptyFile(game + "\\extrans.dll")))
    return;
  std::vector<double> appTimes, minimalTimes;
  std::string appList, minimalList;
  // Alternating, so that both see the same machine load.
  for (int i = 0; i < kRuns; ++i) {
    appTimes.push_back(TimeToFirstBox(exe, game));
    minimalTimes.push_back(TimeToFirstBox(minimal, game));
    appList += " " + Format(appTimes.back());
    minimalList += " " + Format(minimalTimes.back());
  }
  const bool allShown = *std::min_element(appTimes.begin(), appTimes.end()) >= 0 &&
                        *std::min_element(minimalTimes.begin(), minimalTimes.end()) >= 0;
  CheckTrue("every run showed its box", allShown);
  const double appMedian = Median(appTimes), minimalMedian = Median(minimalTimes);
  Note("app ms:" + appList + ", median " + Format(appMedian));
  Note("minimal_box ms:" + minimalList + ", median " + Format(minimalMedian));
  char ratio[32];
  snprintf(ratio, sizeof ratio, "%.2f", minimalMedian > 0 ? appMedian / minimalMedian : 0.0);
  Note(std::string("ratio app/minimal_box: ") + ratio);
}
