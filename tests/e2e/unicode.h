// The driver keeps texts and paths as UTF-8 and calls Windows' wide functions, so that it sees the
// app's texts and reaches its folders whatever the system's code page.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                                  static_cast<int>(wide.size())));
  return wide;
}

inline std::string Utf8(const std::wstring& wide) {
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                  static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}

// A full path as the wide file functions take it at any length: \\?\ before a long one.
inline std::wstring WidePath(const std::string& path) {
  const std::wstring wide = Wide(path);
  return wide.size() < MAX_PATH ? wide : L"\\\\?\\" + wide;
}
