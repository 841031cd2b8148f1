// The app's game directory and process: preparing files, starting it (with the probe hooked into
// its main thread before it runs), waiting for its end and killing it if it outlives a scenario.
#pragma once

#include <windows.h>

#include <string>

struct AppRun {
  PROCESS_INFORMATION process;
  HHOOK probeHook;
  HHOOK probeReturnHook;
};

std::string OwnDirectory();  // the build directory: the driver and its helpers
bool MakeDirectory(const std::string& path);
bool MakeEmptyFile(const std::string& path);
bool CopyFileTo(const std::string& from, const std::string& to);
// How the app's own path stands at the start of its command line: quoted, as Explorer and the
// shell put it, or bare, as some other programs do, blanks and all.
enum class NameOnCommandLine { Quoted, Unquoted };
// Starts `exe` in `currentDirectory` with `arguments`. With a probe path, the probe is hooked into
// the app's main thread while the process is still suspended, so it sees the first window appear.
bool StartApp(const std::string& exe, const std::string& currentDirectory,
              const std::string& probeDll, AppRun& run, const std::string& arguments = "",
              NameOnCommandLine name = NameOnCommandLine::Quoted);
bool IsRunning(const AppRun& run);
// False when the app is still running after the scaled time limit.
bool WaitForExit(const AppRun& run, int milliseconds, DWORD& exitCode);
// Kills the app if it is still running and releases what the run holds.
void EndApp(AppRun& run);
