#pragma once

#include <windows.h>

#include "platform/platform.h"

struct WindowIcons {
  HICON bigIcon, smallIcon;
  bool shared;  // the system's icon, which is not ours to destroy
};

// The large and small window icons, `bigSize` and `smallSize` pixels wide (32 and 16 at 100 %),
// from an icon group of the program's resources; the system's application icon when the group
// yields none.
WindowIcons LoadWindowIcons(const char* groupName, int bigSize, int smallSize);
void ReleaseWindowIcons(WindowIcons& icons);
