// A 32-bit bitmap of top-down rows (0x00RRGGBB) with a memory DC that draws into it: where the
// skin paints a button and the window keeps its scaled picture.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/graphics/gdi_owners.h"

class Canvas {
 public:
  Canvas() = default;
  // Empty when the system has no room for it.
  Canvas(HDC compatible, int width, int height);
  Canvas(Canvas&& other) noexcept { *this = std::move(other); }
  Canvas& operator=(Canvas&& other) noexcept;
  ~Canvas() { PutBackReplaced(); }

  bool empty() const { return !dc_; }
  HDC dc() const { return dc_.get(); }
  DWORD* pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void PutBackReplaced();

  OwnedBitmap bitmap_;
  OwnedMemoryDc dc_;
  HGDIOBJ replaced_ = nullptr;  // the DC's own bitmap, put back before the DC goes
  DWORD* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
};
