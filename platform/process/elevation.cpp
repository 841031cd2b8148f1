// The program started again as administrator: ShellExecuteExW with the "runas" verb, which makes
// Windows ask the user first, and a wait for it to end. The shell is loaded only then.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/handles/owned_handle.h"
#include "platform/libraries/dll_search.h"
#include "platform/paths/program_folder.h"
#include "platform/platform.h"
#include "platform/process/pure/command_line.h"
#include "platform/text/utf16.h"

Text ProgramArguments() {
  const wchar_t* arguments = ArgumentsAfterProgramName(GetCommandLineW(), ExecutablePath().c_str());
  return Narrow(arguments, static_cast<size_t>(lstrlenW(arguments)));
}

ElevatedRun RunAsAdministrator(const char* arguments) {
  static const auto shellExecuteEx =
      SYSTEM_FUNCTION(LoadSystemLibrary(L"shell32.dll"), ShellExecuteExW);
  if (!shellExecuteEx) return {false, 0};
  const WideText program = ExecutablePath(), parameters = Widen(arguments);
  SHELLEXECUTEINFOW run = {};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  run.lpVerb = L"runas";
  run.lpFile = program.c_str();
  run.lpParameters = parameters.c_str();
  run.nShow = SW_HIDE;
  // Declined by the user (ERROR_CANCELLED) or not started at all.
  if (!shellExecuteEx(&run) || !run.hProcess) return {false, 0};
  const OwnedHandle process(run.hProcess);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  const bool ended = GetExitCodeProcess(process.get(), &exitCode) != FALSE;
  return {ended, exitCode};
}

void EndProcess(unsigned long exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }
