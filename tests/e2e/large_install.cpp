#include "tests/e2e/large_install.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
  return rounds && atoi(rounds) > 0 ? atoi(rounds) : 5;
}

// A file the release installs, mapped as the program's payloads lie in its image.
struct Payload {
  std::string name;
  const unsigned char* bytes = nullptr;
  size_t size = 0;
};

bool Map(const std::string& source, const std::string& name, Payload& payload) {
  HANDLE file = CreateFileW(WidePath(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  HANDLE mapping = GetFileSizeEx(file, &size)
                       ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)
                       : nullptr;
  CloseHandle(file);
  if (!mapping) return false;
  payload = {name,
             static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)),
             static_cast<size_t>(size.QuadPart)};
  CloseHandle(mapping);
  return payload.bytes != nullptr;
}

bool WriteInPieces(const std::wstring& path, const Payload& payload) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < payload.size; at += kPiece) {
    const DWORD count = static_cast<DWORD>(std::min<size_t>(kPiece, payload.size - at));
    DWORD written = 0;
    ok = WriteFile(file, payload.bytes + at, count, &written, nullptr) && written == count;
  }
  ok = ok && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

bool ReadsBackAs(const std::wstring& path, const Payload& payload) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<unsigned char> piece(kPiece);
  size_t compared = 0;
  DWORD read = 0;
  bool same = true;
  while (same && ReadFile(file, piece.data(), kPiece, &read, nullptr) && read > 0) {
    same = read <= payload.size - compared &&
           memcmp(piece.data(), payload.bytes + compared, read) == 0;
    compared += read;
  }
  CloseHandle(file);
  return same && compared == payload.size;
}

// Milliseconds for the bare loop to install every payload in `directory`, or -1.
double BareLoop(const std::vector<Payload>& payloads, const std::string& directory) {
  const double start = Now();
  for (const Payload& payload : payloads) {
    const std::wstring target = WidePath(directory + "\\" + payload.name);
    const std::wstring temporary = target + L".installing";
    if (!WriteInPieces(temporary, payload) ||
        !MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
        !ReadsBackAs(target, payload))
      return -1;
  }
  return Now() - start;
}

// The app installing, from the press, as the player presses after looking at the window a moment.
struct AppFigures {
  double toBox = -1;  // ms from the press to the success box
  Responsiveness responsiveness;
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
  std::vector<Payload> payloads(2);
  if (!CheckTrue("game directory prepared", MakeDirectory(game) && MakeDirectory(bare) &&
                                                CopyFileTo(app, exe) &&
                                                MakeEmptyFile(game + "\\" + Release().marker)) ||
      !CheckTrue("the payloads mapped",
                 Map(Release().archive, Release().archiveName, payloads[0]) &&
                     Map(Release().gameExecutable, Release().gameExecutableName, payloads[1])))
    return;
  std::vector<double> appMs, bareMs, unanswered, peak, idle;
  bool complete = true;
  for (int round = 0; round < Rounds(); ++round) {
    // In turn, so that both meet the same state of the disk and its cache.
    const AppFigures figures = InstallWithApp(exe, game);
    appMs.push_back(figures.toBox);
    unanswered.push_back(figures.responsiveness.longestUnansweredMs);
    peak.push_back(figures.responsiveness.peakWorkingSetMiB);
    idle.push_back(figures.responsiveness.idleWorkingSetMiB);
    bareMs.push_back(BareLoop(payloads, bare));
    complete = complete && appMs.back() >= 0 && bareMs.back() >= 0;
  }
  for (const Payload& payload : payloads) {
    UnmapViewOfFile(payload.bytes);
    DeleteFileW(WidePath(game + "\\" + payload.name).c_str());
    DeleteFileW(WidePath(bare + "\\" + payload.name).c_str());
  }
  DeleteFileW(WidePath(exe).c_str());
  if (!CheckTrue("every run installed, the app to its success box", complete)) return;
  size_t bytes = 0;
  for (const Payload& payload : payloads) bytes += payload.size;
  Note("install of " + std::to_string(bytes) + " bytes, press to the success box (ms):" +
       List(appMs) + ", median " + Format(Median(appMs)));
  Note("bare loop of the same steps, 4 MiB pieces (ms):" + List(bareMs) + ", median " +
       Format(Median(bareMs)));
  Note("ratio app/bare loop: " + Format(Median(appMs) / Median(bareMs), "%.2f"));
  Note("longest unanswered (ms):" + List(unanswered) + ", median " + Format(Median(unanswered)));
  Note("peak working set (MiB):" + List(peak, "%.1f") + ", median " + Format(Median(peak), "%.1f") +
       "; idle (MiB):" + List(idle, "%.1f") + ", median " + Format(Median(idle), "%.1f"));
}
