// A 32-bit bitmap of top-down rows (0x00RRGGBB) with a memory DC that draws into it: where the
// skin paints a button and the window keeps its scaled picture.
#pragma once

#include <windows.h>

struct Canvas {
  HDC dc;  // nullptr when there is none
  HBITMAP bitmap;
  HGDIOBJ replaced;  // the DC's own bitmap
  DWORD* pixels;
};

// False, and nothing to release, when the system has no room for it.
bool CreateCanvas(HDC compatible, int width, int height, Canvas& canvas);
void ReleaseCanvas(Canvas& canvas);
