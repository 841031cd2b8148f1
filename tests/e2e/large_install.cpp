#include "tests/e2e/large_install.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/e2e/app_process.h"
#include "tests/e2e/bench_figures.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/release_record.h"
#include "tests/e2e/responsiveness.h"
#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kBoxTimeout = 10000;
const int kInstallTimeout = 120000;
const int kPlayerLooks = 1000;  // from the window shown to the press, not scaled: a person's pace
const int kInstallButton = 3;
const DWORD kPiece = 4 * 1024 * 1024;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int Rounds() {
  const char* rounds = getenv("LARGE_INSTALL_ROUNDS");
  return rounds && atoi(rounds) > 0 ? atoi(rounds) : 6;
}

// A file the release installs, read from its source in pieces, as the program reads its own file.
struct Payload {
  std::string name;
  std::wstring source;
};

HANDLE OpenToRead(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// The next piece of `file`, up to kPiece bytes; false on a failed read.
bool ReadPiece(HANDLE file, std::vector<unsigned char>& piece) {
  DWORD read = 0;
  piece.resize(kPiece);
  const bool ok = ReadFile(file, piece.data(), kPiece, &read, nullptr) != 0;
  piece.resize(read);
  return ok;
}

bool WriteInPieces(const std::wstring& path, const Payload& payload,
                   std::vector<unsigned char>& piece) {
  HANDLE source = OpenToRead(payload.source);
  if (source == INVALID_HANDLE_VALUE) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  while (ok && (ok = ReadPiece(source, piece)) && !piece.empty()) {
    DWORD written = 0;
    ok = WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) &&
         written == piece.size();
  }
  CloseHandle(source);
  if (file == INVALID_HANDLE_VALUE) return false;
  ok = ok && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

bool ReadsBackAs(const std::wstring& path, const Payload& payload,
                 std::vector<unsigned char>& written, std::vector<unsigned char>& wanted) {
  HANDLE file = OpenToRead(path), source = OpenToRead(payload.source);
  bool same = file != INVALID_HANDLE_VALUE && source != INVALID_HANDLE_VALUE;
  while (same && (same = ReadPiece(file, written) && ReadPiece(source, wanted)) &&
         (same = written == wanted) && !written.empty()) {
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
  return same;
}

// A window of the driver's own that does nothing but answer, on a thread of its own: watched
// while the bare loop runs, it shows what the system leaves of any window beside such work (Wine's
// server, which every process waits for, replaces a file of hundreds of MB in one call).
class BareWindow {
 public:
  BareWindow() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    if (thread_) WaitForSingleObject(ready_, INFINITE);
  }
  ~BareWindow() {
    if (thread_) {
      PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    CloseHandle(ready_);
  }
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;
  HWND window() const { return window_; }

 private:
  static DWORD WINAPI Run(void* self) {
    auto& bare = *static_cast<BareWindow*>(self);
    bare.window_ = CreateWindowExW(0, L"STATIC", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    SetEvent(bare.ready_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    if (bare.window_) DestroyWindow(bare.window_);
    return 0;
  }

  HANDLE ready_, thread_;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
};

struct BareFigures {
  double ms = -1;            // for the loop to install every payload, or -1
  double unansweredMs = -1;  // the longest a message to the bare window beside it waited
};

BareFigures BareLoop(const std::vector<Payload>& payloads, const std::string& directory) {
  BareFigures figures;
  BareWindow beside;
  ResponsivenessMonitor monitor(beside.window(), GetCurrentProcessId());
  if (!beside.window() || !monitor.Start()) return figures;
  std::vector<unsigned char> piece, wanted;
  const double start = Now();
  for (const Payload& payload : payloads) {
    const std::wstring target = WidePath(directory + "\\" + payload.name);
    const std::wstring temporary = target + L".installing";
    if (!WriteInPieces(temporary, payload, piece) ||
        !MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
        !ReadsBackAs(target, payload, piece, wanted))
      return figures;
  }
  figures.ms = Now() - start;
  figures.unansweredMs = monitor.Stop().longestUnansweredMs;
  return figures;
}

// The app installing, from the press, as the player presses after looking at the window a moment.
struct AppFigures {
  double toBox = -1;  // ms from the press to the success box
  Responsiveness responsiveness;
  double longestAfterPress = -1;  // ms from the press to the message longest unanswered
};

AppFigures InstallWithApp(const std::string& exe, const std::string& game) {
  AppFigures figures;
  AppRun run;
  if (!StartApp(exe, game, "", run)) return figures;
  const DWORD process = run.process.dwProcessId;
  HWND box = nullptr, window = nullptr;
  if (WaitUntil([&] { return (box = FindVisibleBox(process)) != nullptr; }, kBoxTimeout)) {
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    const auto mainShown = [&] {
      window = FindMainWindow(process);
      return window && IsWindowVisible(window) && !FindVisibleBox(process);
    };
    if (WaitUntil(mainShown, kBoxTimeout)) {
      PumpMessagesFor(kPlayerLooks);
      ResponsivenessMonitor monitor(window, process);
      if (monitor.Start()) {
        const double pressed = Now();
        PostMessageW(GetDlgItem(window, kInstallButton), BM_CLICK, 0, 0);
        const DWORD end = GetTickCount() + Scaled(kInstallTimeout);
        while (!(box = FindVisibleBox(process)) && static_cast<LONG>(GetTickCount() - end) < 0)
          Sleep(1);
        const double shown = Now();
        figures.responsiveness = monitor.Stop();
        figures.longestAfterPress = figures.responsiveness.longestBeganAt - pressed;
        if (box && BoxText(box) == "汉化安装成功") figures.toBox = shown - pressed;
      }
    }
  }
  EndApp(run);
  return figures;
}

std::string List(const std::vector<double>& values, const char* format = "%.0f") {
  std::string list;
  for (double value : values) list += " " + Format(value, format);
  return list;
}
}  // namespace

void MeasureLargeInstall(const std::string& app, const std::string& work) {
  const std::string game = work + "\\game", bare = work + "\\bare";
  const std::string exe = game + "\\" + app.substr(app.find_last_of("\\/") + 1);
  const std::vector<Payload> payloads = {
      {Release().archiveName, WidePath(Release().archive)},
      {Release().gameExecutableName, WidePath(Release().gameExecutable)}};
  unsigned long long bytes = 0;
  for (const Payload& payload : payloads) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExW(payload.source.c_str(), GetFileExInfoStandard, &data))
      bytes += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  if (!CheckTrue("game directory prepared", MakeDirectory(game) && MakeDirectory(bare) &&
                                                CopyFileTo(app, exe) &&
                                                MakeEmptyFile(game + "\\" + Release().marker)))
    return;
  std::vector<BareFigures> bareRuns;
  std::vector<double> appMs, bareMs, bareUnanswered, unanswered, unansweredAt, peak, idle;
  bool complete = true;
  for (int round = 0; round < Rounds(); ++round) {
    // In turn, and each first every other round: what runs second meets the memory the first
    // has just freed, which a virtual machine writes into many times faster (see below).
    const bool bareFirst = round % 2 == 1;
    if (bareFirst) bareRuns.push_back(BareLoop(payloads, bare));
    const AppFigures figures = InstallWithApp(exe, game);
    appMs.push_back(figures.toBox);
    unanswered.push_back(figures.responsiveness.longestUnansweredMs);
    unansweredAt.push_back(figures.longestAfterPress);
    peak.push_back(figures.responsiveness.peakWorkingSetMiB);
    idle.push_back(figures.responsiveness.idleWorkingSetMiB);
    if (!bareFirst) bareRuns.push_back(BareLoop(payloads, bare));
    bareMs.push_back(bareRuns.back().ms);
    bareUnanswered.push_back(bareRuns.back().unansweredMs);
    complete = complete && appMs.back() >= 0 && bareMs.back() >= 0;
  }
  for (const Payload& payload : payloads) {
    DeleteFileW(WidePath(game + "\\" + payload.name).c_str());
    DeleteFileW(WidePath(bare + "\\" + payload.name).c_str());
  }
  DeleteFileW(WidePath(exe).c_str());
  if (!CheckTrue("every run installed, the app to its success box", complete)) return;
  Note("install of " + std::to_string(bytes) + " bytes, press to the success box (ms):" +
       List(appMs) + ", median " + Format(Median(appMs)));
  Note("bare loop of the same steps, 4 MiB pieces (ms):" + List(bareMs) + ", median " +
       Format(Median(bareMs)));
  Note("ratio app/bare loop: " + Format(Median(appMs) / Median(bareMs), "%.2f"));
  // A virtual machine that gives the memory it frees back to its host writes into memory freed
  // seconds ago at a fraction of the speed (`dd` of 300 MB here: 65 MB/s after 5 s of quiet,
  // 2 GB/s right after another): the fastest rounds compare the steps themselves.
  const double fastestApp = *std::min_element(appMs.begin(), appMs.end());
  const double fastestBare = *std::min_element(bareMs.begin(), bareMs.end());
  Note("fastest rounds: app " + Format(fastestApp) + ", bare loop " + Format(fastestBare) +
       ", ratio " + Format(fastestApp / fastestBare, "%.2f"));
  Note("longest unanswered (ms):" + List(unanswered) + ", median " + Format(Median(unanswered)) +
       "; sent (ms after the press):" + List(unansweredAt));
  Note("a bare window beside the bare loop, longest unanswered (ms):" + List(bareUnanswered) +
       ", median " + Format(Median(bareUnanswered)));
  Note("peak working set (MiB):" + List(peak, "%.1f") + ", median " + Format(Median(peak), "%.1f") +
       "; idle (MiB):" + List(idle, "%.1f") + ", median " + Format(Median(idle), "%.1f"));
}
