#pragma once

#include <windows.h>

#include "platform/platform.h"

struct WindowIcons {
  HICON bigIcon, smallIcon;
  bool shared;  // the system's icon, which is not ours to destroy
};

// The large (32 px) and small (16 px) window icons from an icon group of the program's
// resources; the system's application icon when the group yields none.
WindowIcons LoadWindowIcons(const char* groupName);
void ReleaseWindowIcons(WindowIcons& icons);
