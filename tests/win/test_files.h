// Small helpers for tests that look at real files, by wide paths of any length.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/unix_side.h"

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

// Makes the file hold exactly `content`.
inline void Put(const std::wstring& path, const std::string& content) {
  HANDLE file = CreateFileW(Reachable(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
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

// Bytes (a SHA-256, say) as lower-case hex digits.
template <size_t N>
std::string Hex(const unsigned char (&bytes)[N]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Removes a directory and everything in it, read-only files included.
inline void RemoveTree(const std::wstring& path) {
  for (const std::wstring& name : DirectoryEntries(path)) {
    const std::wstring entry = Reachable(path + L"\\" + name);
    SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(entry.c_str())) RemoveTree(path + L"\\" + name);
  }
  RemoveDirectoryW(Reachable(path).c_str());
}

// A new directory in the system's temporary folder for the running test, named `prefix`, the
// process and the test.
inline std::wstring MakeTestDirectory(const std::wstring& prefix) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::wstring directory = std::wstring(temp) + prefix + L"-" +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::wstring(test.begin(), test.end());
  CreateDirectoryW(directory.c_str(), nullptr);
  return directory;
}
