#include "platform/skin/control_skin.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/skin/skin_paint.h"

namespace {

// Where a subclassed button keeps its own window procedure.
const wchar_t kOriginalProcProperty[] = L"ControlSkin.OriginalProc";

HHOOK creationHook;
int activeStyle;  // 0 while the skin is off
HWND hotButton;   // the button under the mouse, if skinned

// A button of the Button class keeps its class; its style may change, to a check box even.
bool HasPushButtonStyle(HWND button) {
  const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsPushButton(HWND window) {
  wchar_t className[16];
  return GetClassNameW(window, className, 16) && lstrcmpiW(className, L"Button") == 0 &&
         HasPushButtonStyle(window);
}

// A Unicode window stays Unicode: its procedure is read, replaced and called in its own flavour.
LONG_PTR WindowProcOf(HWND window) {
  return IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                 : GetWindowLongPtrA(window, GWLP_WNDPROC);
}

void SetWindowProcOf(HWND window, LONG_PTR procedure) {
  if (IsWindowUnicode(window))
    SetWindowLongPtrW(window, GWLP_WNDPROC, procedure);
  else
    SetWindowLongPtrA(window, GWLP_WNDPROC, procedure);
}

WNDPROC OriginalProc(HWND button) {
  return reinterpret_cast<WNDPROC>(GetPropW(button, kOriginalProcProperty));
}

LRESULT CallOriginal(WNDPROC original, HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!original) return DefWindowProcW(button, message, wParam, lParam);
  return IsWindowUnicode(button) ? CallWindowProcW(original, button, message, wParam, lParam)
                                 : CallWindowProcA(original, button, message, wParam, lParam);
}

// Paints at once, over anything the button's own procedure has just drawn directly.
void Repaint(HWND button) {
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Unsubclass(HWND button);

void TrackHot(HWND button, LPARAM position) {
  RECT client;
  GetClientRect(button, &client);
  POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  bool inside = PtInRect(&client, point) != 0;
  if (inside == (hotButton == button)) return;
  if (inside) {
    HWND previous = hotButton;
    hotButton = button;
    if (previous) Repaint(previous);
    TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, button, 0};
    TrackMouseEvent(&leave);
  } else {
    hotButton = nullptr;
  }
  Repaint(button);
}

LRESULT CALLBACK SkinProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = OriginalProc(button);
  // Another subclass on top of ours can keep us in the chain after the skin went off.
  if (!activeStyle || !HasPushButtonStyle(button))
    return CallOriginal(original, button, message, wParam, lParam);

  switch (message) {
    case WM_PAINT: {
      if (wParam) {
        PaintSkinnedButton(button, reinterpret_cast<HDC>(wParam), activeStyle, hotButton == button);
        return 0;
      }
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(button, &paint);
      if (dc) PaintSkinnedButton(button, dc, activeStyle, hotButton == button);
      EndPaint(button, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintSkinnedButton(button, reinterpret_cast<HDC>(wParam), activeStyle, hotButton == button);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_MOUSEMOVE:
      TrackHot(button, lParam);
      break;
    case WM_MOUSELEAVE:
      if (hotButton == button) {
        hotButton = nullptr;
        Repaint(button);
      }
      break;
    case BM_SETSTATE:
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: {
      // The button's own procedure paints some of these directly: let it, then paint over.
      LRESULT result = CallOriginal(original, button, message, wParam, lParam);
      Repaint(button);
      return result;
    }
    case BM_SETSTYLE: {
      LRESULT result = CallOriginal(original, button, message, wParam, lParam);
      if (lParam) Repaint(button);
      return result;
    }
    case WM_NCDESTROY:
      Unsubclass(button);
      break;
  }
  return CallOriginal(original, button, message, wParam, lParam);
}

void Subclass(HWND window) {
  if (!IsPushButton(window) || OriginalProc(window)) return;
  if (!SetPropW(window, kOriginalProcProperty, reinterpret_cast<HANDLE>(WindowProcOf(window))))
    return;
  SetWindowProcOf(window, reinterpret_cast<LONG_PTR>(&SkinProc));
  InvalidateRect(window, nullptr, TRUE);
}

void Unsubclass(HWND button) {
  WNDPROC original = OriginalProc(button);
  if (!original) return;
  if (hotButton == button) hotButton = nullptr;
  // Under someone else's subclass we cannot unlink; SkinProc then only passes messages on.
  if (WindowProcOf(button) == reinterpret_cast<LONG_PTR>(&SkinProc)) {
    SetWindowProcOf(button, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(button, kOriginalProcProperty);
  }
  InvalidateRect(button, nullptr, TRUE);
}

BOOL CALLBACK VisitChild(HWND window, LPARAM visit) {
  reinterpret_cast<void (*)(HWND)>(visit)(window);
  return TRUE;
}

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM visit) {
  reinterpret_cast<void (*)(HWND)>(visit)(window);
  EnumChildWindows(window, VisitChild, visit);  // reaches every descendant
  return TRUE;
}

void ForEachThreadWindow(void (*visit)(HWND)) {
  EnumThreadWindows(GetCurrentThreadId(), VisitTopLevel, reinterpret_cast<LPARAM>(visit));
}

// Buttons, message boxes' ones included, are caught as they are created on this thread, before
// their first message. A creation hook runs once a window, not once a message.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) Subclass(reinterpret_cast<HWND>(wParam));
  return CallNextHookEx(creationHook, code, wParam, lParam);
}

}  // namespace

bool DisableControlSkin() {
  if (!creationHook) return false;
  UnhookWindowsHookEx(creationHook);
  creationHook = nullptr;
  activeStyle = 0;
  ForEachThreadWindow(Unsubclass);
  hotButton = nullptr;
  return true;
}

void EnableControlSkin(SkinScheme scheme) {
  DisableControlSkin();
  creationHook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
  if (!creationHook) return;
  activeStyle = static_cast<int>(scheme);
  ForEachThreadWindow(Subclass);
}

int ActiveSkinStyle() { return activeStyle; }
