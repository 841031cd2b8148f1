/*
 * Copies areas of the screen through GDI into 24-bit rows, then saves them as BMP files or hands
 * out the pixels. Each picture goes through CaptureArea, which reads the screen and not the
 * window, so whatever covers the window is in the picture too. The two public savers share
 * SavePictures and differ in how long it may wait for the area to settle.
 */
#include "tests/e2e/screenshot.h"

#include <cstdio>
#include <vector>

#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kMargin = 12;
const int kSettleStep = 150;
const int kSettleLimit = 3000;

// An area of the screen as 24-bit bottom-up rows, as BMP files hold them.
struct Capture {
  BITMAPINFOHEADER header;
  std::vector<BYTE> pixels;
};

bool CaptureArea(const RECT& area, Capture& capture) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  capture.header = {};
  capture.header.biSize = sizeof capture.header;
  capture.header.biWidth = width;
  capture.header.biHeight = height;
  capture.header.biPlanes = 1;
  capture.header.biBitCount = 24;
  capture.header.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes of colour and 16 in
  // the buffer.
  capture.pixels.assign(static_cast<size_t>((width * 3 + 3) & ~3) * height, 0);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  bool copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != 0;
  // GetDIBits requires that the bitmap is not selected into a device context, so the previous one
  // goes back first.
  SelectObject(memory, previous);
  // A 24-bit bitmap has no colour table, so the header alone can stand for the BITMAPINFO.
  copied = copied && GetDIBits(memory, bitmap, 0, height, capture.pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&capture.header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied;
}

bool WriteBmp(const std::string& path, const Capture& capture) {
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof capture.header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(capture.pixels.size());
  FILE* out = _wfopen(WidePath(path).c_str(), L"wb");
  if (!out) return false;
  const bool written = fwrite(&file, sizeof file, 1, out) == 1 &&
                       fwrite(&capture.header, sizeof capture.header, 1, out) == 1 &&
                       fwrite(capture.pixels.data(), capture.pixels.size(), 1, out) == 1;
  // fclose runs first so that the file is closed even after a failed write; its own result counts
  // because buffered data may reach the disk only then.
  return fclose(out) == 0 && written;
}

RECT ScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Waits at most `settleLimit` (scaled) for the window's area to stop changing.
bool SavePictures(const std::string& directory, const std::string& stem, HWND window,
                  int settleLimit) {
  RECT area, screen = ScreenRect();
  GetWindowRect(window, &area);
  // The margin may reach past the screen's edge and is clipped below; a window wholly off the
  // screen leaves no area, and no picture is saved.
  InflateRect(&area, kMargin, kMargin);
  if (!IntersectRect(&area, &area, &screen)) return false;
  Capture previous, latest;
  bool captured = CaptureArea(area, latest);
  // Two equal captures in a row end the wait. Running out of time is no failure: the latest
  // capture is saved as it is. The area stays the one measured at the start, even if the window
  // moves.
  for (int waited = 0; captured && waited < Scaled(settleLimit); waited += kSettleStep) {
    previous = latest;
    PumpMessagesFor(kSettleStep);
    captured = CaptureArea(area, latest);
    if (latest.pixels == previous.pixels) break;
  }
  Capture whole;
  return captured && CaptureArea(screen, whole) &&
         WriteBmp(directory + "\\" + stem + "-screen.bmp", whole) &&
         WriteBmp(directory + "\\" + stem + ".bmp", latest);
}
}  // namespace

bool SaveWindowPictures(const std::string& directory, const std::string& stem, HWND window) {
  return SavePictures(directory, stem, window, kSettleLimit);
}

bool SaveChangingWindowPictures(const std::string& directory, const std::string& stem,
                                HWND window) {
  // A limit of one step gives a single round of waiting when Scaled leaves it unchanged.
  return SavePictures(directory, stem, window, kSettleStep);
}

bool CaptureScreenArea(const RECT& area, std::vector<unsigned char>& pixels) {
  Capture capture;
  if (!CaptureArea(area, capture)) return false;
  // The rows stay bottom-up and padded; on failure the caller's vector is untouched.
  pixels.swap(capture.pixels);
  return true;
}

COLORREF ScreenPixel(POINT at) {
  Capture one;
  if (!CaptureArea({at.x, at.y, at.x + 1, at.y + 1}, one)) return CLR_INVALID;
  // The bytes of a pixel lie in the order blue, green, red.
  return RGB(one.pixels[2], one.pixels[1], one.pixels[0]);
}

std::string DescribeColour(COLORREF colour) {
  char text[32];
  snprintf(text, sizeof text, "%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}
