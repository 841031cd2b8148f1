// What the main window shows of long work once it has been at it for a moment: a panel over the
// lower part of the picture, in the skin's colours, with what it does and the file at work, a bar,
// how far it has come, and a 取消 button beside it; the three buttons are disabled meanwhile. A
// short operation shows none of it.
#pragma once

#include <windows.h>

constexpr int kCancelButtonId = 0x70;

// The 取消 button, hidden until it is needed; placed with the other buttons.
HWND CreateCancelButton(HWND window, HINSTANCE instance, DWORD style);
void PlaceCancelButton(HWND window, UINT dpi, HFONT font);
// The work began, is going on (a tick of the window's timer), or ended.
void ProgressWorkStarted(HWND window);
void ProgressTick(HWND window);
void ProgressWorkEnded(HWND window);
// Paints the panel over what the window painted in `area`, while it shows.
bool ProgressPanelShown();
void PaintProgressPanel(HWND window, HDC dc, const RECT& area);
// The window's timer for the panel.
constexpr UINT_PTR kProgressTimer = 0x70;
