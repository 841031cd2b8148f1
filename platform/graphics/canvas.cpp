/*
 * Pairs a 32-bit bitmap with a memory DC that has it selected. The members are set only once both
 * exist, so a canvas that could not be made equals a default one: no DC, no pixels, zero size.
 */
#include "platform/graphics/canvas.h"

#include <utility>

Canvas::Canvas(HDC compatible, int width, int height) {
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedBitmap bitmap(CreateDIBSection(compatible, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  OwnedMemoryDc dc(CreateCompatibleDC(compatible));
  if (!bitmap || !dc) return;
  replaced_ = SelectObject(dc.get(), bitmap.get());
  bitmap_ = std::move(bitmap);
  dc_ = std::move(dc);
  pixels_ = static_cast<DWORD*>(bits);
  width_ = width;
  height_ = height;
}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this == &other) return *this;
  // The old bitmap leaves the old DC before the assignments below free them, since GDI will not
  // delete a bitmap that is still selected.
  PutBackReplaced();
  bitmap_ = std::move(other.bitmap_);
  dc_ = std::move(other.dc_);
  replaced_ = other.replaced_;
  pixels_ = other.pixels_;
  width_ = other.width_;
  height_ = other.height_;
  other.replaced_ = nullptr;
  other.pixels_ = nullptr;
  other.width_ = other.height_ = 0;
  return *this;
}

void Canvas::PutBackReplaced() {
  if (dc_ && replaced_) SelectObject(dc_.get(), replaced_);
  replaced_ = nullptr;
}
