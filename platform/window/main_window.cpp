// The main window: created from its description, laid out for the display scale of its monitor,
// painted with its stretched picture, and destroyed on request.
#include "platform/window/main_window.h"

#include <utility>

#include "platform/fatal/fatal_error.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pure/scaling.h"
#include "platform/text/utf16.h"
#include "platform/window/progress_panel.h"
#include "platform/window/pure/placement.h"
#include "platform/window/window_state.h"
#include "platform/work/work.h"

WindowState gWindow;

namespace {
const wchar_t kClassName[] = L"BrindlemoorPatchWindow";
constexpr UINT kDestroyRequest = WM_APP + 0x65;
constexpr UINT kWorkEnded = WM_APP + 0x67;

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
  const WindowDescription& description = *gWindow.description;
  for (int i = 0; i < description.buttonCount; ++i)
    if (description.buttons[i].id == id) return &description.buttons[i];
  return nullptr;
}

void PaintBackground(HDC dc, const RECT& area) {
  RECT client;
  GetClientRect(gWindow.handle, &client);
  gWindow.backdrop.Paint(dc, {client.right, client.bottom}, area);
}

// With progress showing, the area is drawn off screen first: the panel changes many times a
// second and must not flicker.
void PaintClient(HDC dc, const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  Canvas canvas;
  if (ProgressPanelShown() && width > 0 && height > 0) canvas = Canvas(dc, width, height);
  if (canvas.empty()) {
    PaintBackground(dc, area);
    PaintProgressPanel(gWindow.handle, dc, area);
    return;
  }
  SetViewportOrgEx(canvas.dc(), -area.left, -area.top, nullptr);
  PaintBackground(canvas.dc(), area);
  PaintProgressPanel(gWindow.handle, canvas.dc(), area);
  SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
  BitBlt(dc, area.left, area.top, width, height, canvas.dc(), 0, 0, SRCCOPY);
}

// The outer rectangle of the description's size at `dpi`, centred on the screen.
RECT StartRect(UINT dpi) {
  const int width = ScaledForDpi(gWindow.description->width, dpi);
  const int height = ScaledForDpi(gWindow.description->height, dpi);
  const ScreenPoint origin =
      CentreOnScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  return {origin.x, origin.y, origin.x + width, origin.y + height};
}

void MoveTo(const RECT& rect) {
  SetWindowPos(gWindow.handle, nullptr, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The buttons where the description puts them, scaled, in the font for the scale.
void PlaceButtons(UINT dpi) {
  GuiFont font(dpi);
  const WindowDescription& description = *gWindow.description;
  for (int i = 0; i < description.buttonCount; ++i) {
    const ButtonDescription& button = description.buttons[i];
    HWND control = GetDlgItem(gWindow.handle, button.id);
    MoveWindow(control, ScaledForDpi(button.left, dpi), ScaledForDpi(button.top, dpi),
               ScaledForDpi(button.width, dpi), ScaledForDpi(button.height, dpi), TRUE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  }
  PlaceCancelButton(gWindow.handle, dpi, font.get());
  gWindow.buttonFont = std::move(font);
}

// The window icons fit for the scale; made when the window is first shown, not before.
void SetIcons(UINT dpi) {
  WindowIcons icons(gWindow.description->iconGroup, IconSizeForDpi(true, dpi),
                    IconSizeForDpi(false, dpi));
  SendMessageW(gWindow.handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big()));
  SendMessageW(gWindow.handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small()));
  gWindow.icons = std::move(icons);
}

// The window moved to a monitor of another scale: it takes the place Windows suggests and lays
// itself out again. The picture is scaled anew at the next paint.
void OnDpiChanged(UINT dpi, const RECT& suggested) {
  RecordLayoutDpi(gWindow.handle, dpi);
  MoveTo(suggested);
  PlaceButtons(dpi);
  if (!gWindow.icons.empty()) SetIcons(dpi);
  InvalidateRect(gWindow.handle, nullptr, FALSE);
}

// While long work goes on, no button but 取消 takes a click.
void OnCommand(WPARAM wParam) {
  if (LOWORD(wParam) == kCancelButtonId) return RequestCancel();
  const ButtonDescription* button = ButtonWithId(LOWORD(wParam));
  if (!button || !button->clicked || WorkGoingOn()) return;
  if (!button->runsAsWork) return button->clicked();
  if (StartWork(button->clicked, gWindow.handle, kWorkEnded))
    ProgressWorkStarted(gWindow.handle);
  else
    button->clicked();  // no thread to be had: on this one, as a short operation
}

// The work is over: the buttons take clicks again at once.
void ShowWorkEnded() {
  ProgressWorkEnded(gWindow.handle);
  if (CloseAfterWork()) DestroyWindow(gWindow.handle);
}

void OnDestroyRequest() {
  if (!gWindow.destroyRequested) return;
  gWindow.destroyRequested = false;
  EnableWindow(gWindow.handle, TRUE);  // a modal display may have left it disabled
  DestroyWindow(gWindow.handle);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint handler covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintClient(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window, &client);
      PaintBackground(reinterpret_cast<HDC>(wParam), client);
      PaintProgressPanel(window, reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_CLOSE:
      // Closing asks the work to stop; the window goes once it has.
      if (!WorkGoingOn()) break;
      RequestCloseAfterWork();
      return 0;
    case WM_TIMER:
      if (wParam != kProgressTimer) break;
      ProgressTick(window);
      return 0;
    case kWorkEnded:
      if (FinishWork(wParam)) ShowWorkEnded();
      return 0;
    case kRunOnMainThread:
      // Answered already; the work's end may have come meanwhile.
      if (AnswerRunOnMainThread(lParam)) ShowWorkEnded();
      return 0;
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        OnCommand(wParam);
        return 0;
      }
      break;
    case kDestroyRequest:
      OnDestroyRequest();
      return 0;
    case WM_DESTROY:
      gWindow.handle = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ForgetLayoutDpi(window);
      gWindow = WindowState();
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CreateButtons(const WindowDescription& description, HINSTANCE instance, UINT dpi) {
  for (int i = 0; i < description.buttonCount; ++i) {
    const ButtonDescription& button = description.buttons[i];
    HWND control = CreateWindowExW(
        0, L"BUTTON", Widen(button.caption).c_str(), kButtonStyle, 0, 0, 0, 0, gWindow.handle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance, nullptr);
    if (!control) RaiseFatalError(FatalReason::WindowNotCreated);
  }
  if (!CreateCancelButton(gWindow.handle, instance, kButtonStyle))
    RaiseFatalError(FatalReason::WindowNotCreated);
  PlaceButtons(dpi);
  for (int i = 0; i < description.buttonCount; ++i)
    if (description.buttons[i].visible)
      ShowWindow(GetDlgItem(gWindow.handle, description.buttons[i].id), SW_SHOWNA);
}
}  // namespace

void RegisterMainWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) RaiseFatalError(FatalReason::WindowNotCreated);
}

void LoadStartWindow(const WindowDescription& description) {
  gWindow = WindowState();
  gWindow.description = &description;
  gWindow.backdrop = Backdrop(description.picture,
                              static_cast<size_t>(description.pictureEnd - description.picture));
  // Centred on the primary monitor, whose scale is the system's...
  UINT dpi = SystemDpi();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const RECT start = StartRect(dpi);
  gWindow.handle =
      CreateWindowExW(0, kClassName, Widen(description.title).c_str(), WindowStyle(description),
                      start.left, start.top, start.right - start.left, start.bottom - start.top,
                      nullptr, nullptr, instance, nullptr);
  if (!gWindow.handle) RaiseFatalError(FatalReason::WindowNotCreated);
  // ...unless the monitor's scale was changed during the session: then the window is laid out
  // for the scale it has now.
  const UINT monitorDpi = MonitorDpiOf(gWindow.handle);
  if (monitorDpi != dpi) {
    dpi = monitorDpi;
    MoveTo(StartRect(dpi));
  }
  RecordLayoutDpi(gWindow.handle, dpi);
  CreateButtons(description, instance, dpi);

  if (description.created) description.created();
  // Only the description's own visibility counts here, not what the handler did.
  if (gWindow.handle && description.visible) ShowWindow(gWindow.handle, SW_SHOW);
}

bool IsMainWindowAlive() { return gWindow.handle != nullptr; }

void ShowMainWindow() {
  if (!gWindow.handle) return;
  if (gWindow.icons.empty()) SetIcons(LayoutDpiOf(gWindow.handle));
  ShowWindow(gWindow.handle, SW_SHOW);
}

void DestroyMainWindow() {
  if (!gWindow.handle) return;
  gWindow.destroyRequested = true;
  PostMessageW(gWindow.handle, kDestroyRequest, 0, 0);
}
