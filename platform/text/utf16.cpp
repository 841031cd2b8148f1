/*
 * Converts between UTF-8 and UTF-16, asking Windows for the size first; a failed conversion gives
 * an empty string.
 */
#include "platform/text/utf16.h"

#include <windows.h>

WideText Widen(const char* utf8) {
  WideText wide;
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  // The length counts the terminator, for which Extend keeps room: "abc" gives 4, extending by 3.
  if (length > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.Extend(length - 1), length);
  return wide;
}

Text Narrow(const wchar_t* wide, size_t length) {
  Text utf8;
  const int count = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8.Extend(bytes), bytes, nullptr, nullptr);
  return utf8;
}
