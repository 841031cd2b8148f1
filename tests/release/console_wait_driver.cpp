// Starts release.exe (with no arguments: a usage fault, then its end) three ways and says whether
// it waited for a key at its end: with a console of its own, as Explorer starts it, it must wait
// until a key comes; sharing this driver's console, or with its output going to a file, it must
// return by itself. Prints one line per case; exits 1 when any fails.
//   console_wait_driver RELEASE.exe SCRATCH_FILE
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {
int failures = 0;

void Check(bool condition, const char* what) {
  std::printf("%s %s\n", condition ? "ok  " : "FAIL", what);
  std::fflush(stdout);
  failures += !condition;
}

PROCESS_INFORMATION Start(const wchar_t* program, DWORD flags, HANDLE output) {
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, output != nullptr, flags, nullptr,
                      nullptr, &startup, &process))
    std::printf("FAIL could not start release.exe: error %lu\n", GetLastError());
  return process;
}

// Whether it ended by itself with the usage fault's code (a program that waits would not end:
// the generous bound only keeps a broken build from hanging the test).
bool EndsByItself(const PROCESS_INFORMATION& process) {
  DWORD code = 0;
  return WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(process.hProcess, &code) && code == 2;
}

HANDLE Open(const wchar_t* console) {
  return CreateFileW(console, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool ScreenShows(HANDLE screen, const wchar_t* text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
  std::wstring cells(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0},
                              &read);
  return cells.find(text) != std::wstring::npos;
}
}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count != 3) return 2;
  const wchar_t* release = arguments[1];

  // As Explorer starts it: a console that only it has. The driver makes the console, starts
  // release.exe on it suspended and leaves it before it runs, keeping handles to read its screen
  // and to type in it (attaching again would make the console shared). It shows the prompt and is
  // still running; a key typed in its console ends it.
  FreeConsole();
  AllocConsole();
  const HANDLE screen = Open(L"CONOUT$"), keyboard = Open(L"CONIN$");
  PROCESS_INFORMATION own = Start(release, CREATE_SUSPENDED, nullptr);
  FreeConsole();
  ResumeThread(own.hThread);
  bool prompted = false;
  while (!prompted && WaitForSingleObject(own.hProcess, 50) == WAIT_TIMEOUT)
    prompted = ScreenShows(screen, L"按任意键关闭此窗口。") &&
               ScreenShows(screen, L"Press any key to close this window.");
  Check(prompted && WaitForSingleObject(own.hProcess, 0) == WAIT_TIMEOUT,
        "with a console of its own it ends with the prompt and waits");
  if (prompted) {
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent = {TRUE, 1, VK_SPACE, 0x39, {L' '}, 0};
    DWORD written = 0;
    WriteConsoleInputW(keyboard, &key, 1, &written);
    Check(EndsByItself(own), "a key typed in its console ends it, with the fault's exit code");
  }
  TerminateProcess(own.hProcess, 1);

  // Started from a console program: the console is shared, so it must not wait.
  AllocConsole();
  Check(EndsByItself(Start(release, 0, nullptr)),
        "sharing the console it was started from, it returns at once");

  // A console of its own but its output going to a file (a script's redirection): no wait.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE file = CreateFileW(arguments[2], GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                  CREATE_ALWAYS, 0, nullptr);
  Check(EndsByItself(Start(release, CREATE_NEW_CONSOLE, file)),
        "with its output redirected, it returns at once");
  CloseHandle(file);
  return failures ? 1 : 0;
}
