// The run directory and the end of the process, normal or fatal.
#include <windows.h>

#include "platform/internal.h"

namespace {
WideText gRunDirectory;

// The executable's full path, however long: GetModuleFileNameW cuts it to the buffer it is given.
WideText ExecutablePath() {
  WideText path;
  for (DWORD capacity = MAX_PATH;; capacity *= 2) {
    path.Truncate(0);
    const DWORD length = GetModuleFileNameW(nullptr, path.Extend(capacity), capacity);
    if (length < capacity || capacity >= 32768) {
      path.Truncate(length);
      return path;
    }
  }
}

bool IsBareDrive(const WideText& directory) {
  return directory.length() == 2 && directory.c_str()[1] == L':';
}

void ReleasePlatformResources() {
  ReleaseWindowResources();
  DisableControlSkin();
}
}  // namespace

void InitialiseRuntime() {
  const WideText executable = ExecutablePath();
  gRunDirectory = WideText();
  gRunDirectory.Append(executable.c_str(), DirectoryLength(executable.c_str()));
  // "X:" alone names the drive's current directory, not its root. A directory too long to be the
  // current one stays elsewhere: every file is addressed by its full path anyway.
  if (IsBareDrive(gRunDirectory)) {
    SetCurrentDirectoryW(WideText().Append(gRunDirectory).Append(L"\\").c_str());
  } else if (!gRunDirectory.empty()) {
    SetCurrentDirectoryW(gRunDirectory.c_str());
  }
  PrepareWindowClass();
}

WideText PathBesideProgram(const char* name) {
  WideText path;
  path.Append(gRunDirectory).Append(L"\\").Append(Widen(name));
  return LongPathForm(path);
}

int EndProgram(int exitCode) {
  ReleasePlatformResources();
  return exitCode;
}

void RaiseFatalError(FatalReason reason) {
  const wchar_t* detail = reason == FatalReason::OutOfMemory ? L"内存不足，无法继续运行。"
                          : reason == FatalReason::WindowNotCreated ? L"无法创建程序窗口。"
                                                                    : L"无法读取程序窗口的描述。";
  MessageBoxW(nullptr, detail, L"严重错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ReleasePlatformResources();
  ExitProcess(static_cast<UINT>(-1));
}
