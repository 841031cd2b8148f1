/*
 * Times two releases of the app from the press of the install button to their first write, and
 * notes the medians and their ratio. MeasureClickToWrite has OneRun play each program through a
 * whole session: prepare the folder, answer the box, press the button, wait for the probe's
 * figure. Both programs share one game folder, so the runs must follow one another.
 */
#include "tests/e2e/click_to_write.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/e2e/app_process.h"
#include "tests/e2e/bench_figures.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/probe_link.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kBoxTimeout = 10000;
const int kPlayerLooks = 1000;  // from the window shown to the press, not scaled: a person's pace
const int kInstalledTimeout = 20000;
// The button's control id, looked up with GetDlgItem.
const int kInstallButton = 3;

// Milliseconds from the press to the first write, or -1 when a run did not get there.
double OneRun(const std::string& exe, const std::string& gameExecutable, const std::string& work) {
  const std::string game = work + "\\game";
  const std::string app = game + "\\" + exe.substr(exe.find_last_of("\\/") + 1);
  // Removes what an earlier run may have left, so that each run starts from a folder without this
  // file.
  DeleteFileA((game + "\\patch.xp3").c_str());
  if (!MakeDirectory(game) || !CopyFileTo(exe, app) || !MakeEmptyFile(game + "\\extrans.dll") ||
      !CopyFileTo(gameExecutable, game + "\\Tarnwick.exe"))
    return -1;
  UseProbeFile(work + "\\probe.txt");
  AppRun run;
  if (!StartApp(app, game, OwnDirectory() + "\\e2e_probe.dll", run)) return -1;
  const DWORD process = run.process.dwProcessId;
  // Stays -1 unless every wait below succeeds; EndApp is reached either way.
  double result = -1;
  HWND box = nullptr;
  HWND window = nullptr;
  if (WaitUntil([&] { return (box = FindVisibleBox(process)) != nullptr; }, kBoxTimeout)) {
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    if (WaitUntil(
            [&] {
              window = FindMainWindow(process);
              // The main window can exist hidden while the box is open, so its handle alone does
              // not show that the button can be pressed.
              return window && IsWindowVisible(window) && !FindVisibleBox(process);
            },
            kBoxTimeout)) {
      // Keeps pumping messages for the whole pause instead of just sleeping.
      PumpMessagesFor(kPlayerLooks);
      PostMessageW(GetDlgItem(window, kInstallButton), BM_CLICK, 0, 0);
      std::string microseconds;
      if (WaitUntil(
              [&] {
                for (const Fields& event : ProbeEvents("first-write"))
                  microseconds = FieldOf(event, "us");
                // The figure alone is not enough: a box must also be visible again, which is taken
                // as the sign that the installation has finished.
                return !microseconds.empty() && FindVisibleBox(process);
              },
              kInstalledTimeout))
        result = atof(microseconds.c_str()) / 1000.0;
    }
  }
  EndApp(run);
  return result;
}

}  // namespace

void MeasureClickToWrite(const std::string& benchDirectory, const std::string& work) {
  const int runs = BenchRounds();
  const std::string gameExecutable = benchDirectory + "\\game.exe";
  struct Program {
    const char* name;
    std::string exe;
    std::vector<double> runs;
  } programs[] = {{"without editions", benchDirectory + "\\without\\App.exe", {}},
                  {"with editions", benchDirectory + "\\with\\App.exe", {}}};
  bool complete = true;
  // The programs alternate within each round, so a machine that slows down over time burdens both
  // alike.
  for (int i = 0; i < runs; ++i)
    for (Program& program : programs) {
      program.runs.push_back(OneRun(program.exe, gameExecutable, work));
      complete = complete && program.runs.back() >= 0;
    }
  CheckTrue("every run installed, its first write timed", complete);
  // A failed run is stored as -1 and would distort the medians.
  if (!complete) return;
  for (const Program& program : programs) {
    std::string list;
    for (double run : program.runs) list += " " + Format(run, "%.1f");
    Note(std::string(program.name) + ": press to first write (ms):" + list + ", median " +
         Format(Median(program.runs), "%.2f"));
  }
  // Only noted, not checked, so missing the goal does not fail the bench. Medians of 12 ms with
  // and 10 ms without editions give 1.20.
  Note("ratio press to first write, with/without editions: " +
       Format(Median(programs[1].runs) / Median(programs[0].runs), "%.2f") + " (goal < 1.2)");
}
