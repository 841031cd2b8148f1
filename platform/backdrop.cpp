#include "platform/backdrop.h"

namespace {
void ReleaseScaled(Backdrop& backdrop) {
  if (!backdrop.scaled) return;
  SelectObject(backdrop.scaled, backdrop.replaced);
  DeleteObject(backdrop.bitmap);
  DeleteDC(backdrop.scaled);
  backdrop.scaled = nullptr;
  backdrop.bitmap = nullptr;
}

// The picture stretched to the client area, each axis on its own.
bool Scale(Backdrop& backdrop, int width, int height) {
  HDC screen = GetDC(nullptr);
  const bool halftone = GetDeviceCaps(screen, BITSPIXEL) > 16;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  backdrop.bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  backdrop.scaled = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!backdrop.bitmap || !backdrop.scaled) {
    if (backdrop.bitmap) DeleteObject(backdrop.bitmap);
    if (backdrop.scaled) DeleteDC(backdrop.scaled);
    backdrop.scaled = nullptr;
    return false;
  }
  backdrop.replaced = SelectObject(backdrop.scaled, backdrop.bitmap);
  SetStretchBltMode(backdrop.scaled, halftone ? HALFTONE : COLORONCOLOR);
  SetBrushOrgEx(backdrop.scaled, 0, 0, nullptr);  // HALFTONE needs the brush origin reset
  const BITMAPINFOHEADER& picture = backdrop.picture.info.bmiHeader;
  StretchDIBits(backdrop.scaled, 0, 0, width, height, 0, 0, picture.biWidth, -picture.biHeight,
                backdrop.picture.pixels, &backdrop.picture.info, DIB_RGB_COLORS, SRCCOPY);
  backdrop.width = width;
  backdrop.height = height;
  return true;
}

bool Prepare(Backdrop& backdrop, const unsigned char* jpeg, size_t size, int width, int height) {
  if (!backdrop.decodeTried) {
    backdrop.decodeTried = true;
    DecodeJpeg(jpeg, size, backdrop.picture);
  }
  if (!backdrop.picture.pixels || width <= 0 || height <= 0) return false;
  if (backdrop.scaled && backdrop.width == width && backdrop.height == height) return true;
  ReleaseScaled(backdrop);
  return Scale(backdrop, width, height);
}
}  // namespace

void PaintBackdrop(Backdrop& backdrop, const unsigned char* jpeg, size_t size, HDC target,
                   int width, int height, const RECT& area) {
  if (!Prepare(backdrop, jpeg, size, width, height)) {
    FillRect(target, &area, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top,
         backdrop.scaled, area.left, area.top, SRCCOPY);
}

void ReleaseBackdrop(Backdrop& backdrop) {
  ReleaseScaled(backdrop);
  ReleasePicture(backdrop.picture);
  backdrop.decodeTried = false;
}
