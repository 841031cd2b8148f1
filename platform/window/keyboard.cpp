// The keyboard in the main window: Escape closes it where its description says so, Tab walks the
// description's fixed order, Enter and F1 do nothing, and the focus comes back to where it was
// when the window is activated again.
#include "platform/window/main_window.h"
#include "platform/window/window_state.h"

namespace {
bool CanTakeFocus(HWND control) {
  return control && IsWindowVisible(control) && IsWindowEnabled(control) &&
         (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP);
}

void MoveFocusInTabOrder(int step) {
  const WindowDescription& description = *gWindow.description;
  const int count = description.tabOrderCount;
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (GetDlgItem(gWindow.handle, description.tabOrder[i]) == GetFocus()) at = i;
  if (at < 0) at = step > 0 ? count - 1 : 0;
  for (int tried = 0; tried < count; ++tried) {
    at = (at + step + count) % count;
    HWND control = GetDlgItem(gWindow.handle, description.tabOrder[at]);
    if (CanTakeFocus(control)) {
      SetFocus(control);
      return;
    }
  }
}
}  // namespace

void OnActivate(WPARAM state) {
  if (LOWORD(state) == WA_INACTIVE) {
    HWND focus = GetFocus();
    gWindow.focusWhenDeactivated = (focus && GetParent(focus) == gWindow.handle) ? focus : nullptr;
    return;
  }
  HWND target = gWindow.focusWhenDeactivated;
  if (!target || !IsWindow(target))
    target = GetDlgItem(gWindow.handle, gWindow.description->tabOrder[0]);
  if (target) SetFocus(target);
}

// Everything but these keys, Space on a button included, takes the normal way.
bool HandleWindowKey(const MSG& message) {
  HWND window = gWindow.handle;
  if (!window || message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window && GetParent(message.hwnd) != window) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (message.wParam) {
    case VK_ESCAPE:
      if (!gWindow.description->escapeCloses || shift || GetKeyState(VK_CONTROL) < 0 ||
          GetKeyState(VK_MENU) < 0)
        return false;
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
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
