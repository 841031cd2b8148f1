/*
 * Pairs a 32-bit DIB section with a memory DC and takes both down again in the order GDI needs.
 */
#include "platform/canvas.h"

bool CreateCanvas(HDC compatible, int width, int height, Canvas& canvas) {
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  canvas.bitmap = CreateDIBSection(compatible, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  canvas.dc = CreateCompatibleDC(compatible);
  // Either call may fail alone, so whichever handle was made is freed.
  if (!canvas.bitmap || !canvas.dc) {
    if (canvas.bitmap) DeleteObject(canvas.bitmap);
    if (canvas.dc) DeleteDC(canvas.dc);
    canvas = {};
    return false;
  }
  canvas.replaced = SelectObject(canvas.dc, canvas.bitmap);
  canvas.pixels = static_cast<DWORD*>(bits);
  return true;
}

void ReleaseCanvas(Canvas& canvas) {
  if (!canvas.dc) return;
  // A bitmap cannot be deleted while selected into a DC, so the DC's own goes back first.
  SelectObject(canvas.dc, canvas.replaced);
  DeleteObject(canvas.bitmap);
  DeleteDC(canvas.dc);
  canvas = {};
}
