/*
 * Paints the picture behind the window through two cached stages, the decoded picture and a canvas
 * scaled to the client area. PaintBackdrop has Prepare bring both up to date, then copies just the
 * area asked for, or fills it with a plain colour when either stage fails.
 */
#include "platform/backdrop.h"

namespace {
// The picture stretched to the client area, each axis on its own.
bool Scale(Backdrop& backdrop, int width, int height) {
  HDC screen = GetDC(nullptr);
  const bool halftone = GetDeviceCaps(screen, BITSPIXEL) > 16;
  const bool created = CreateCanvas(screen, width, height, backdrop.scaled);
  ReleaseDC(nullptr, screen);
  if (!created) return false;
  SetStretchBltMode(backdrop.scaled.dc, halftone ? HALFTONE : COLORONCOLOR);
  SetBrushOrgEx(backdrop.scaled.dc, 0, 0, nullptr);  // HALFTONE needs the brush origin reset
  const BITMAPINFOHEADER& picture = backdrop.picture.info.bmiHeader;
  // Takes biHeight as negative, the way a DIB marks top-down rows, so the minus gives the source
  // height.
  StretchDIBits(backdrop.scaled.dc, 0, 0, width, height, 0, 0, picture.biWidth, -picture.biHeight,
                backdrop.picture.pixels, &backdrop.picture.info, DIB_RGB_COLORS, SRCCOPY);
  backdrop.width = width;
  backdrop.height = height;
  return true;
}

bool Prepare(Backdrop& backdrop, const unsigned char* jpeg, size_t size, int width, int height) {
  if (!backdrop.decodeTried) {
    // Set before decoding, so a picture that fails is not decoded again at every paint.
    backdrop.decodeTried = true;
    DecodeJpeg(jpeg, size, backdrop.picture);
  }
  if (!backdrop.picture.pixels || width <= 0 || height <= 0) return false;
  if (backdrop.scaled.dc && backdrop.width == width && backdrop.height == height) return true;
  // CreateCanvas overwrites the handles, so the old canvas must go first.
  ReleaseCanvas(backdrop.scaled);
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
         backdrop.scaled.dc, area.left, area.top, SRCCOPY);
}

void ReleaseBackdrop(Backdrop& backdrop) {
  ReleaseCanvas(backdrop.scaled);
  ReleasePicture(backdrop.picture);
  // Lets a later paint decode the picture anew.
  backdrop.decodeTried = false;
}
