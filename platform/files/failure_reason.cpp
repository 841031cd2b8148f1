#include "platform/files/failure_reason.h"

#include <windows.h>

#include "platform/files/pure/system_errors.h"
#include "platform/text/utf16.h"

namespace {
Text DescribeSystemError(DWORD error) {
  wchar_t description[512];
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     description, sizeof description / sizeof description[0], nullptr);
  if (length == 0) length = wsprintfW(description, L"错误代码 %lu", error);
  // The system's texts end in a line break that the message box would show as a blank line.
  while (length > 0 && (description[length - 1] == L'\r' || description[length - 1] == L'\n' ||
                        description[length - 1] == L' '))
    --length;
  return Narrow(description, length);
}
}  // namespace

FileOutcome FailureOutcome(unsigned long systemError) {
  return FailureOutcome(FileFaultOf(systemError), systemError);
}

FileOutcome FailureOutcome(FileFault fault, unsigned long systemError) {
  return {fault, DescribeSystemError(systemError)};
}
