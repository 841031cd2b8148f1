// Drawing of skinned push buttons, for the skin's subclass procedure.
#pragma once

#include <windows.h>

// Paints `button` into `target` (client coordinates) in colour scheme `style` (1 to 3). The
// button's own state gives pressed, focused, disabled and default; only the hot state, which
// the button itself does not track, comes from the caller.
void PaintSkinnedButton(HWND button, HDC target, int style, bool hot);
