// The display scale a window is drawn at: 96 dots per inch is 100 %. The program declares itself
// aware of each monitor's scale, so it lays itself out for it rather than being stretched as a
// bitmap by Windows. The newer functions are looked up at run time: Windows 7 has none of them.
#pragma once

#include <windows.h>

#include "platform/graphics/gdi_owners.h"

// The scale of the primary monitor when the session began, which the system's fonts and metrics
// are made for.
UINT SystemDpi();
// The scale of the monitor a window is on.
UINT MonitorDpiOf(HWND window);

// A window that lays itself out for a scale records it here, and whatever draws inside it (the
// skin on its buttons) takes that scale from here: the window is its only owner.
void RecordLayoutDpi(HWND topLevel, UINT dpi);
void ForgetLayoutDpi(HWND topLevel);
// The scale recorded for the window's top-level window; its monitor's when none was (a message
// box, which the system lays out).
UINT LayoutDpiOf(HWND window);

// DEFAULT_GUI_FONT at a scale: the stock font itself at the system's scale, else a scaled copy
// that this owns.
class GuiFont {
 public:
  GuiFont() = default;
  explicit GuiFont(UINT dpi);
  HFONT get() const;

 private:
  OwnedFont scaled_;
};

// The sizes of a window's large and small icons at `dpi`.
int IconSizeForDpi(bool large, UINT dpi);
