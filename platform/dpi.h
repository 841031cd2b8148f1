// The display scale a window is drawn at: 96 dots per inch is 100 %. The program declares itself
// aware of each monitor's scale, so it lays itself out for it rather than being stretched as a
// bitmap by Windows. The newer functions are looked up at run time: Windows 7 has none of them.
#pragma once

#include <windows.h>

// The scale of the primary monitor when the session began, which the system's fonts and metrics
// are made for.
UINT SystemDpi();
// The scale of the monitor a window is on.
UINT DpiOfWindow(HWND window);
// DEFAULT_GUI_FONT at `dpi`: the stock font itself at the system's scale, else a scaled copy that
// the caller deletes with ReleaseGuiFont.
HFONT GuiFontForDpi(UINT dpi);
void ReleaseGuiFont(HFONT font);
// The sizes of a window's large and small icons at `dpi`.
int IconSizeForDpi(bool large, UINT dpi);
