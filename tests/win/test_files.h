// Small helpers for tests that look at real files, by wide paths of any length.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The \\?\ form, so that helpers reach paths longer than MAX_PATH too.
inline std::wstring Reachable(const std::wstring& path) {
  return path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

// A file's whole content, or "(missing)".
inline std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(Reachable(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string content(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!content.empty())
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(file);
  return content;
}

// The names in a directory, without "." and "..".
inline std::vector<std::wstring> DirectoryEntries(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Reachable(directory + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (entry.cFileName[0] != L'.') names.push_back(entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}
