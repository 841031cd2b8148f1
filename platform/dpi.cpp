/*
 * Answers questions of size at a given DPI, preferring the per-window functions of newer Windows
 * and falling back to scaling from the system DPI. Those functions are looked up at run time, so
 * the program still starts where user32.dll lacks them.
 */
#include "platform/dpi.h"

#include "platform/internal.h"

namespace {
template <typename Function>
Function FromUser32(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
}  // namespace

UINT SystemDpi() {
  // Measured once, at the first call, and kept for the process.
  static const UINT dpi = [] {
    HDC screen = GetDC(nullptr);
    const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixels > 0 ? static_cast<UINT>(pixels) : 96u;
  }();
  return dpi;
}

UINT DpiOfWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = FromUser32<GetDpiForWindowFunction>("GetDpiForWindow");
  // 0 means the function is absent or the window invalid; both fall back to the system DPI.
  const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  return dpi ? dpi : SystemDpi();
}

// The result may be the shared stock font or a new one the caller owns; ReleaseGuiFont tells them
// apart.
HFONT GuiFontForDpi(UINT dpi) {
  HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (dpi == SystemDpi()) return stock;
  LOGFONTW font;
  if (!GetObjectW(stock, sizeof font, &font)) return stock;
  font.lfHeight = ScaledForDpi(font.lfHeight, dpi, SystemDpi());
  font.lfWidth = ScaledForDpi(font.lfWidth, dpi, SystemDpi());
  HFONT scaled = CreateFontIndirectW(&font);
  return scaled ? scaled : stock;
}

void ReleaseGuiFont(HFONT font) {
  if (font && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
}

int IconSizeForDpi(bool large, UINT dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto getSystemMetricsForDpi =
      FromUser32<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  const int metric = large ? SM_CXICON : SM_CXSMICON;
  if (getSystemMetricsForDpi) return getSystemMetricsForDpi(metric, dpi);
  return ScaledForDpi(GetSystemMetrics(metric), dpi, SystemDpi());
}
