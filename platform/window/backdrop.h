// The main window's background: its picture, decoded at the first paint and scaled to the client
// area once for each size the area takes (a change of display scale), with HALFTONE when the
// display has more than 16 bits per pixel. Every paint, the buttons' backgrounds included, copies
// from the scaled bitmap.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"

class Backdrop {
 public:
  Backdrop() = default;
  // A JPEG file in memory, which stays there while the backdrop lives.
  Backdrop(const unsigned char* jpeg, size_t size) : jpeg_(jpeg), size_(size) {}

  // Paints `area` of a client area of `client` size into `target`: from the picture, or in the
  // button-face colour when it cannot be decoded.
  void Paint(HDC target, SIZE client, const RECT& area);

 private:
  bool Prepare(SIZE client);

  const unsigned char* jpeg_ = nullptr;
  size_t size_ = 0;
  DecodedPicture picture_;
  bool decodeTried_ = false;
  Canvas scaled_;  // the picture at the client area's size
};
