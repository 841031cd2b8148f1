// The main window's background: its picture, decoded at the first paint and scaled to the client
// area once for each size the area takes (a change of display scale), with HALFTONE when the
// display has more than 16 bits per pixel. Every paint, the buttons' backgrounds included, copies
// from the scaled bitmap.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "platform/canvas.h"
#include "platform/picture.h"

struct Backdrop {
  DecodedPicture picture;
  bool decodeTried;
  Canvas scaled;  // the picture at the client area's size
  int width, height;
};

// Paints `area` of a client area `width` × `height` into `target`: from the picture, or in the
// button-face colour when it cannot be decoded.
void PaintBackdrop(Backdrop& backdrop, const unsigned char* jpeg, size_t size, HDC target,
                   int width, int height, const RECT& area);
void ReleaseBackdrop(Backdrop& backdrop);
