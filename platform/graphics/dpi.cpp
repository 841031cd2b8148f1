/*
 * Answers which scale to draw at and fits fonts and icon sizes to it. A scale recorded as a
 * property on the top-level window wins, then the window's own from user32 where that function
 * exists, then the system's. The stock font, and icon metrics without the newer function, are
 * scaled from the system's scale, not from 96.
 */
#include "platform/graphics/dpi.h"

#include "platform/graphics/pure/scaling.h"
#include "platform/libraries/dll_search.h"

namespace {
const wchar_t kLayoutDpiProperty[] = L"LayoutDpi";

// Functions of Windows 10, which the headers for Windows 7 do not declare: typed here by hand.
template <typename Function>
Function FromUser32(const char* name) {
  return FunctionOf<Function>(GetModuleHandleW(L"user32.dll"), name);
}

HFONT StockGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
}  // namespace

UINT SystemDpi() {
  static const UINT dpi = [] {
    const ScreenDc screen;
    const int pixels = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return pixels > 0 ? static_cast<UINT>(pixels) : 96u;
  }();
  return dpi;
}

UINT MonitorDpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = FromUser32<GetDpiForWindowFunction>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  return dpi ? dpi : SystemDpi();
}

void RecordLayoutDpi(HWND topLevel, UINT dpi) {
  SetPropW(topLevel, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

void ForgetLayoutDpi(HWND topLevel) { RemovePropW(topLevel, kLayoutDpiProperty); }

UINT LayoutDpiOf(HWND window) {
  const UINT_PTR recorded =
      reinterpret_cast<UINT_PTR>(GetPropW(GetAncestor(window, GA_ROOT), kLayoutDpiProperty));
  // GetPropW gives null for a missing property, so a recorded 0 counts as none.
  return recorded ? static_cast<UINT>(recorded) : MonitorDpiOf(window);
}

GuiFont::GuiFont(UINT dpi) {
  if (dpi == SystemDpi()) return;
  LOGFONTW font;
  if (!GetObjectW(StockGuiFont(), sizeof font, &font)) return;
  // The sign is kept, as a negative height asks for a character height: -11 taken from 96 to 144
  // is -16.5, rounded to -17.
  font.lfHeight = ScaledForDpi(font.lfHeight, dpi, SystemDpi());
  font.lfWidth = ScaledForDpi(font.lfWidth, dpi, SystemDpi());
  scaled_ = OwnedFont(CreateFontIndirectW(&font));
}

// scaled_ is empty at the system's scale and also when the copy could not be made; the stock font
// then stands in and is not owned.
HFONT GuiFont::get() const { return scaled_ ? scaled_.get() : StockGuiFont(); }

int IconSizeForDpi(bool large, UINT dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto getSystemMetricsForDpi =
      FromUser32<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  const int metric = large ? SM_CXICON : SM_CXSMICON;
  if (getSystemMetricsForDpi) return getSystemMetricsForDpi(metric, dpi);
  return ScaledForDpi(GetSystemMetrics(metric), dpi, SystemDpi());
}
