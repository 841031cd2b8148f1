// Drawing of skinned push buttons, for the skin's subclass procedure.
#pragma once

#include <windows.h>

// Paints `button` into `target` (client coordinates) in colour scheme `style` (1 to 3). The
// button's own state gives pressed, focused, disabled and default; only the hot state, which
// the button itself does not track, comes from the caller.
void PaintSkinnedButton(HWND button, HDC target, int style, bool hot);

// The colours long work's progress is drawn in, in scheme `style` (1 to 3): the panel as a
// button's face, the bar as the default button's ring on a pressed face.
struct ProgressColours {
  COLORREF panelTop, panelBottom, border, text, track, bar;
};
ProgressColours ProgressColoursOf(int style);
