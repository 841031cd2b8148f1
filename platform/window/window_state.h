// What the main window holds while it lives, shared by the files of this room only. One window
// per run: it is made anew when the window is created and let go when it is destroyed.
#pragma once

#include <windows.h>

#include "platform/graphics/dpi.h"
#include "platform/platform.h"
#include "platform/window/backdrop.h"
#include "platform/window/window_icons.h"

struct WindowState {
  const WindowDescription* description = nullptr;
  HWND handle = nullptr;
  bool destroyRequested = false;
  HWND focusWhenDeactivated = nullptr;
  GuiFont buttonFont;  // at the scale the window is laid out for
  WindowIcons icons;   // made when the window is first shown
  Backdrop backdrop;
};

extern WindowState gWindow;

// Focus comes back to the button that had it when the window was last deactivated.
void OnActivate(WPARAM state);
