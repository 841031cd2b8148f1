// The run directory, the exit routine and the end of the process, normal or fatal.
#include <windows.h>

#include "platform/internal.h"

namespace {
char gRunDirectory[MAX_PATH];
Routine gExitRoutine;

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool IsBareDrive(const char* directory) {
  return directory[0] && directory[1] == ':' && directory[2] == '\0';
}

// The window description is constant data; what remains to release is the window's own.
void ReleasePlatformResources() {
  ReleaseWindowResources();
  EnableControlSkin(0);
}
}  // namespace

void InitialiseRuntime() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const long separator = FindLastSeparator(path, IsAnsiLeadByte);
  const long length = separator < 0 ? 0 : separator;
  CopyMemory(gRunDirectory, path, length);
  gRunDirectory[length] = '\0';
  // "X:" alone names the drive's current directory, not its root.
  if (IsBareDrive(gRunDirectory)) {
    const char root[] = {gRunDirectory[0], ':', '\\', '\0'};
    SetCurrentDirectoryA(root);
  } else if (length > 0) {
    SetCurrentDirectoryA(gRunDirectory);
  }
  PrepareWindowClass();
}

void RegisterExitRoutine(Routine routine) { gExitRoutine = routine; }

AnsiText GetRunDirectory() {
  if (!gRunDirectory[0]) return nullptr;
  return CopyText(gRunDirectory, lstrlenA(gRunDirectory));
}

bool IsInProgramImage(const void* address) {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto* at = static_cast<const unsigned char*>(address);
  return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
}

int EndProgram(int exitCode) {
  if (Routine routine = gExitRoutine) {
    gExitRoutine = nullptr;  // runs once, even if the sequence were entered again
    routine();
  }
  ReleasePlatformResources();
  return exitCode;
}

void RaiseFatalError(FatalReason reason) {
  const char* detail = reason == FatalReason::OutOfMemory ? "内存不足，无法继续运行。"
                       : reason == FatalReason::WindowNotCreated ? "无法创建程序窗口。"
                                                                 : "无法读取程序窗口的描述。";
  MessageBoxA(nullptr, detail, "严重错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  gExitRoutine = nullptr;
  ReleasePlatformResources();
  ExitProcess(static_cast<UINT>(-1));
}
