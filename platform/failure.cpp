#include <windows.h>

#include "platform/internal.h"

int GetLastFailureCode() { return static_cast<int>(GetLastError()); }

AnsiText DescribeFailure(int code) {
  char description[512];
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, description, sizeof description, nullptr);
  if (length == 0) length = wsprintfA(description, "错误代码 %d", code);
  // The system's texts end in a line break that the message box would show as a blank line.
  while (length > 0 && (description[length - 1] == '\r' || description[length - 1] == '\n' ||
                        description[length - 1] == ' '))
    --length;
  return CopyText(description, length);
}
