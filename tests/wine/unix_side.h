// The Unix side of a Wine test run, from a Windows test program: its paths, its programs, and
// the links that Wine's own CreateSymbolicLinkW does not make.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The \\?\ form, so that helpers reach paths longer than MAX_PATH too.
inline std::wstring Reachable(const std::wstring& path) {
  return path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

// The Unix path Wine maps a Windows one to; empty outside Wine.
inline std::string UnixPath(const std::wstring& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unixPath = convert ? convert(path.c_str()) : nullptr;
  if (!unixPath) return std::string();
  std::string result(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

// Starts a program of the Unix side (Wine starts one given by its Z: path, ASCII here) with these
// arguments. Wine gives no handle to wait on for one: the caller waits for what it does.
inline bool StartUnixProgram(const wchar_t* program, const std::vector<std::string>& arguments) {
  // Wine starts the program that the command line names first.
  std::string line;
  for (const wchar_t* c = program; *c; ++c) line += static_cast<char>(*c);
  for (const std::string& argument : arguments) line += " \"" + argument + "\"";
  std::wstring command(MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, &command[0], static_cast<int>(command.size()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits up to 30 s for `done` to hold: a loaded machine may be slow to start the program.
template <typename Done>
bool Await(Done done) {
  for (int tries = 0; tries < 3000; ++tries) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

// A symbolic link at `link` to `target` (an existing file or folder), made by the Unix `ln -s`:
// Wine's CreateSymbolicLinkW makes none. Wine follows it as Windows does a junction or a symbolic
// link, and shows a reparse point on a link to a folder (on a link to a file it shows none).
inline bool MakeLink(const std::wstring& target, const std::wstring& link) {
  const std::string from = UnixPath(target), at = UnixPath(link);
  return !from.empty() && !at.empty() && StartUnixProgram(L"Z:\\bin\\ln", {"-s", from, at}) &&
         Await([&] {
           return GetFileAttributesW(Reachable(link).c_str()) != INVALID_FILE_ATTRIBUTES;
         });
}

// Whether a pipe or a device stands at `path`: Wine gives no attributes of one made on the Unix
// side, yet it is found in its folder and opens as what it is.
inline bool IsPipeAt(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(Reachable(path).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  const HANDLE item = CreateFileW(Reachable(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (item == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(item);
  CloseHandle(item);
  return type == FILE_TYPE_PIPE;
}

// A named pipe (a FIFO) at `path`, made by the Unix `mkfifo`: Windows has no such thing in a
// folder, Wine shows it as the pipe it is.
inline bool MakePipe(const std::wstring& path) {
  const std::string at = UnixPath(path);
  return !at.empty() && StartUnixProgram(L"Z:\\usr\\bin\\mkfifo", {at}) &&
         Await([&] { return IsPipeAt(path); });
}

// Removes a directory and everything in it, a link as itself and never what it leads to (under
// Wine, deleting a link to a file deletes the file): `rm -rf` follows no link.
inline void RemoveTreeWithLinks(const std::wstring& path) {
  const std::string at = UnixPath(path);
  if (!at.empty() && StartUnixProgram(L"Z:\\bin\\rm", {"-rf", at}))
    Await([&] { return GetFileAttributesW(Reachable(path).c_str()) == INVALID_FILE_ATTRIBUTES; });
}
