// The main window: created from its description, laid out for the display scale of its monitor,
// painted with its stretched picture, and destroyed on request. One window per run, so its state
// is a handful of file statics.
#include <windows.h>

#include "platform/backdrop.h"
#include "platform/dpi.h"
#include "platform/internal.h"
#include "platform/window_icons.h"

namespace {
const wchar_t kClassName[] = L"BrindlemoorPatchWindow";
constexpr UINT kDestroyRequest = WM_APP + 0x65;

const WindowDescription* gDescription;
HWND gWindow;
bool gDestroyRequested;
HWND gFocusWhenDeactivated;
UINT gDpi = 96;     // the scale the window is laid out for
HFONT gButtonFont;  // the buttons' font at that scale
WindowIcons gIcons;
Backdrop gBackdrop;

DWORD WindowStyle(const WindowDescription& window) {
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (window.minimiseBox) style |= WS_MINIMIZEBOX;
  if (window.maximiseBox) style |= WS_MAXIMIZEBOX;
  if (window.sizable) style |= WS_THICKFRAME;
  if (!window.enabled) style |= WS_DISABLED;
  return style;
}

constexpr DWORD kButtonStyle =
    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;

const ButtonDescription* ButtonWithId(int id) {
  for (int i = 0; i < gDescription->buttonCount; ++i)
    if (gDescription->buttons[i].id == id) return &gDescription->buttons[i];
  return nullptr;
}

void PaintBackground(HDC dc, const RECT& area) {
  RECT client;
  GetClientRect(gWindow, &client);
  PaintBackdrop(gBackdrop, gDescription->picture,
                static_cast<size_t>(gDescription->pictureEnd - gDescription->picture), dc,
                client.right, client.bottom, area);
}

int Scaled(int length) { return ScaledForDpi(length, gDpi); }

// The outer rectangle of the description's size at the window's scale, centred on the screen.
RECT StartRect() {
  const int width = Scaled(gDescription->width), height = Scaled(gDescription->height);
  const ScreenPoint origin =
      CentreOnScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  return {origin.x, origin.y, origin.x + width, origin.y + height};
}

// The buttons where the description puts them, scaled, in the font for the scale.
void PlaceButtons() {
  HFONT font = GuiFontForDpi(gDpi);
  for (int i = 0; i < gDescription->buttonCount; ++i) {
    const ButtonDescription& button = gDescription->buttons[i];
    HWND control = GetDlgItem(gWindow, button.id);
    MoveWindow(control, Scaled(button.left), Scaled(button.top), Scaled(button.width),
               Scaled(button.height), TRUE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  ReleaseGuiFont(gButtonFont);
  gButtonFont = font;
}

// The window icons fit for the scale; loaded when the window is first shown, not before.
void SetIcons() {
  WindowIcons icons = LoadWindowIcons(gDescription->iconGroup, IconSizeForDpi(true, gDpi),
                                      IconSizeForDpi(false, gDpi));
  SendMessageW(gWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.bigIcon));
  SendMessageW(gWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.smallIcon));
  ReleaseWindowIcons(gIcons);
  gIcons = icons;
}

// The window moved to a monitor of another scale: it takes the place Windows suggests and lays
// itself out again. The picture is scaled anew at the next paint.
void OnDpiChanged(UINT dpi, const RECT& suggested) {
  gDpi = dpi;
  SetWindowPos(gWindow, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceButtons();
  if (gIcons.bigIcon) SetIcons();
  InvalidateRect(gWindow, nullptr, FALSE);
}

// Focus comes back to the button that had it when the window was last deactivated.
void OnActivate(WPARAM state) {
  if (LOWORD(state) == WA_INACTIVE) {
    HWND focus = GetFocus();
    gFocusWhenDeactivated = (focus && GetParent(focus) == gWindow) ? focus : nullptr;
    return;
  }
  HWND target = gFocusWhenDeactivated;
  if (!target || !IsWindow(target)) target = GetDlgItem(gWindow, gDescription->tabOrder[0]);
  if (target) SetFocus(target);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint handler covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintBackground(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window, &client);
      PaintBackground(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        const ButtonDescription* button = ButtonWithId(LOWORD(wParam));
        if (button && button->clicked) button->clicked();
        return 0;
      }
      break;
    case kDestroyRequest:
      if (gDestroyRequested) {
        gDestroyRequested = false;
        EnableWindow(window, TRUE);  // a modal display may have left it disabled
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      gWindow = nullptr;
      if (MessageLoopStarted()) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ReleaseWindowResources();
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CanTakeFocus(HWND control) {
  return control && IsWindowVisible(control) && IsWindowEnabled(control) &&
         (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP);
}

void MoveFocusInTabOrder(int step) {
  const int count = gDescription->tabOrderCount;
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (GetDlgItem(gWindow, gDescription->tabOrder[i]) == GetFocus()) at = i;
  if (at < 0) at = step > 0 ? count - 1 : 0;
  for (int tried = 0; tried < count; ++tried) {
    at = (at + step + count) % count;
    HWND control = GetDlgItem(gWindow, gDescription->tabOrder[at]);
    if (CanTakeFocus(control)) {
      SetFocus(control);
      return;
    }
  }
}

void CreateButtons(const WindowDescription& description, HINSTANCE instance) {
  for (int i = 0; i < description.buttonCount; ++i) {
    const ButtonDescription& button = description.buttons[i];
    HWND control = CreateWindowExW(
        0, L"BUTTON", Widen(button.caption).c_str(), kButtonStyle, 0, 0, 0, 0, gWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance, nullptr);
    if (!control) RaiseFatalError(FatalReason::WindowNotCreated);
  }
  PlaceButtons();
  for (int i = 0; i < description.buttonCount; ++i)
    if (description.buttons[i].visible)
      ShowWindow(GetDlgItem(gWindow, description.buttons[i].id), SW_SHOWNA);
}
}  // namespace

void PrepareWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) RaiseFatalError(FatalReason::WindowDescriptionUnreadable);
}

void LoadStartWindow(const WindowDescription& description) {
  gDescription = &description;
  // Centred on the primary monitor, whose scale is the system's...
  gDpi = SystemDpi();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const RECT start = StartRect();
  gWindow =
      CreateWindowExW(0, kClassName, Widen(description.title).c_str(), WindowStyle(description),
                      start.left, start.top, start.right - start.left, start.bottom - start.top,
                      nullptr, nullptr, instance, nullptr);
  if (!gWindow) RaiseFatalError(FatalReason::WindowNotCreated);
  // ...unless the monitor's scale was changed during the session: then the window is laid out
  // for the scale it has now.
  const UINT dpi = DpiOfWindow(gWindow);
  if (dpi != gDpi) {
    gDpi = dpi;
    const RECT rescaled = StartRect();
    SetWindowPos(gWindow, nullptr, rescaled.left, rescaled.top, rescaled.right - rescaled.left,
                 rescaled.bottom - rescaled.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CreateButtons(description, instance);

  if (description.created) description.created();
  // Only the description's own visibility counts here, not what the handler did.
  if (gWindow && description.visible) ShowWindow(gWindow, SW_SHOW);
}

bool IsMainWindowAlive() { return gWindow != nullptr; }

void ShowMainWindow() {
  if (!gWindow) return;
  if (!gIcons.bigIcon) SetIcons();
  ShowWindow(gWindow, SW_SHOW);
}

void DestroyMainWindow() {
  if (!gWindow) return;
  gDestroyRequested = true;
  PostMessageW(gWindow, kDestroyRequest, 0, 0);
}

void ReleaseWindowResources() {
  ReleaseBackdrop(gBackdrop);
  ReleaseWindowIcons(gIcons);
  ReleaseGuiFont(gButtonFont);
  gButtonFont = nullptr;
}

// Keys addressed to the window or its buttons: Escape closes, Tab walks the fixed order, Enter
// and F1 do nothing. Everything else, Space on a button included, takes the normal way.
bool HandleWindowKey(const MSG& message) {
  if (!gWindow || message.message != WM_KEYDOWN) return false;
  if (message.hwnd != gWindow && GetParent(message.hwnd) != gWindow) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (message.wParam) {
    case VK_ESCAPE:
      if (!gDescription->escapeCloses || shift || GetKeyState(VK_CONTROL) < 0 ||
          GetKeyState(VK_MENU) < 0)
        return false;
      SendMessageW(gWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case VK_TAB:
      MoveFocusInTabOrder(shift ? -1 : 1);
      return true;
    case VK_RETURN:
    case VK_F1:
      return true;
  }
  return false;
}
