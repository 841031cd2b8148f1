/*
 * Prepares files on disk and runs the app as a child process for the scenarios. StartApp fills an
 * AppRun with the process handles and the two probe hooks; IsRunning and WaitForExit read it, and
 * EndApp releases it and clears it. A run must therefore pass through EndApp before its AppRun is
 * started again, since StartApp overwrites what it holds.
 */
#include "tests/e2e/app_process.h"

#include "tests/e2e/probe_protocol.h"
#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {
// A hook on another process's thread needs its procedure in a DLL, so the driver loads the probe
// itself to get the module and address. Null means that the DLL, its export or the hook failed.
HHOOK HookProbe(const std::string& probeDll, int kind, const char* procedure, DWORD threadId) {
  HMODULE probe = LoadLibraryW(Wide(probeDll).c_str());
  if (!probe) return nullptr;
  auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(probe, procedure)));
  return hook ? SetWindowsHookExA(kind, hook, probe, threadId) : nullptr;
}
}  // namespace

std::string OwnDirectory() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string directory = Utf8(path);
  // "C:\build\driver.exe" gives "C:\build", without a trailing backslash, so callers add their
  // own.
  return directory.substr(0, directory.find_last_of('\\'));
}

bool MakeDirectory(const std::string& path) {
  // Every missing level, as deep folders need; "X:" and "X:\\" are there already.
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryW(WidePath(path.substr(0, at)).c_str(), nullptr);
  // Failures on the parent levels show up here, as the last level then cannot be created. A
  // directory left by an earlier run counts as success.
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeEmptyFile(const std::string& path) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool CopyFileTo(const std::string& from, const std::string& to) {
  return CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), FALSE) != 0;
}

bool StartApp(const std::string& exe, const std::string& currentDirectory,
              const std::string& probeDll, AppRun& run, const std::string& arguments,
              NameOnCommandLine name) {
  run = {};
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  const std::string program = name == NameOnCommandLine::Quoted ? "\"" + exe + "\"" : exe;
  std::wstring commandLine = Wide(program + (arguments.empty() ? "" : " " + arguments));
  // CreateProcessW may write into the command line, hence the mutable buffer. The program is named
  // separately in the first argument, so an unquoted path with blanks still starts the right file.
  if (!CreateProcessW(WidePath(exe).c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, Wide(currentDirectory).c_str(), &startup,
                      &run.process))
    return false;
  if (!probeDll.empty()) {
    const DWORD thread = run.process.dwThreadId;
    run.probeHook = HookProbe(probeDll, WH_CALLWNDPROC, E2E_PROBE_HOOK_NAME, thread);
    run.probeReturnHook =
        HookProbe(probeDll, WH_CALLWNDPROCRET, E2E_PROBE_RETURN_HOOK_NAME, thread);
    if (!run.probeHook || !run.probeReturnHook) {
      // The process is still suspended here and would stay so for good if it were merely
      // abandoned.
      TerminateProcess(run.process.hProcess, 1);
      EndApp(run);
      return false;
    }
  }
  ResumeThread(run.process.hThread);
  return true;
}

bool IsRunning(const AppRun& run) {
  return run.process.hProcess && WaitForSingleObject(run.process.hProcess, 0) == WAIT_TIMEOUT;
}

bool WaitForExit(const AppRun& run, int milliseconds, DWORD& exitCode) {
  // On a timeout the caller is left with STILL_ACTIVE, not an old code.
  exitCode = STILL_ACTIVE;
  if (!WaitUntil([&] { return !IsRunning(run); }, milliseconds)) return false;
  GetExitCodeProcess(run.process.hProcess, &exitCode);
  return true;
}

void EndApp(AppRun& run) {
  if (IsRunning(run)) {
    TerminateProcess(run.process.hProcess, 1);
    // TerminateProcess returns before the process is gone; waiting lets the next run replace the
    // exe.
    WaitForSingleObject(run.process.hProcess, static_cast<DWORD>(Scaled(5000)));
  }
  if (run.probeHook) UnhookWindowsHookEx(run.probeHook);
  if (run.probeReturnHook) UnhookWindowsHookEx(run.probeReturnHook);
  if (run.process.hThread) CloseHandle(run.process.hThread);
  if (run.process.hProcess) CloseHandle(run.process.hProcess);
  // With the handles null, a second EndApp does nothing.
  run = {};
}
