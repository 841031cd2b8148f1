// The release program's entry: the command (release_command.h) with the arguments in UTF-8, the
// folder this program lies in, and its reports written as this system shows them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "release_command.h"

namespace fs = std::filesystem;

#ifdef _WIN32
#include <windows.h>

#include "console_window.h"

namespace {
fs::path OwnFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// A console takes UTF-16, which it shows on a Chinese, Japanese or English Windows alike,
// whatever its code page; a file or pipe gets UTF-8 with Windows' line ends.
void Write(DWORD which, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (IsConsole(handle)) {
    const int length = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::string bytes;
  for (const char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Started from Explorer, the console is this program's alone and closes with it: wait for a key
// so that the report can be read. A key pressed while the release was made does not count.
void WaitForKeyWhereConsoleIsOwn() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD processes[2];
  if (!WaitsForKeyAtEnd(GetConsoleProcessList(processes, 2), IsConsole(input),
                        IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))))
    return;
  FlushConsoleInputBuffer(input);
  Write(STD_OUTPUT_HANDLE, kCloseWindowPrompt);
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
}
}  // namespace

int wmain(int count, wchar_t** wide) {
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(fs::path(wide[i]).u8string());
  const ReleaseOutput output{[](const std::string& text) { Write(STD_OUTPUT_HANDLE, text); },
                             [](const std::string& text) { Write(STD_ERROR_HANDLE, text); }};
  const int code = RunRelease(arguments, OwnFolder(), output);
  WaitForKeyWhereConsoleIsOwn();
  return code;
}
#else
namespace {
// Flushed line by line: a report and its faults stay in order, and each line shows as it is made.
void Write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}
}  // namespace

int main(int count, char** narrow) {
  std::error_code error;
  const fs::path ownFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
  const ReleaseOutput output{[](const std::string& text) { Write(stdout, text); },
                             [](const std::string& text) { Write(stderr, text); }};
  return RunRelease(std::vector<std::string>(narrow + 1, narrow + count), ownFolder, output);
}
#endif
