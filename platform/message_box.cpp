#include <windows.h>

#include "platform/internal.h"

int ShowMessageBox(AnsiText text, int style, AnsiText caption) {
  const int button =
      MessageBoxA(nullptr, text ? text : "", caption ? caption : "信息：", MessageBoxFlags(style));
  return MessageBoxResult(button);
}
