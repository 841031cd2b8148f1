/*
 * Reads another process's windows through their handles and polls for changes within a time limit.
 * The finders filter a list of the process's top-level windows that is collected afresh on each
 * call, so waiting for a window means repeating the call inside WaitUntil. The time scale is
 * shared state that WaitUntil reads when it starts, so it must be set before the waits it should
 * lengthen.
 */
#include "tests/e2e/windows_query.h"

#include <cstdio>

#include "tests/e2e/unicode.h"

namespace {
int gScale = 1;

// `state` points to the pair in TopLevelWindows: the wanted process id and the list to fill. TRUE
// keeps the enumeration going after a match.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM state) {
  auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(state);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == found->first) found->second.push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
  std::pair<DWORD, std::vector<HWND>> found(processId, {});
  EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

// Message boxes are dialogs of the system's class.
bool IsMessageBox(HWND window) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  return lstrcmpA(name, "#32770") == 0;
}
}  // namespace

// Zero or a negative scale becomes 1, so a time limit never vanishes or turns negative.
void SetTimeScale(int scale) { gScale = scale > 0 ? scale : 1; }

int Scaled(int milliseconds) { return milliseconds * gScale; }

void PumpMessagesFor(int milliseconds) {
  // The signed difference below survives the tick count's wrap: from 0xFFFFFFF0, 20 ms end at 4,
  // and at 0xFFFFFFFA the difference is -10, so the wait goes on.
  const DWORD end = GetTickCount() + milliseconds;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(milliseconds > 10 ? 10 : milliseconds);
  } while (static_cast<LONG>(GetTickCount() - end) < 0);
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
  const DWORD end = GetTickCount() + Scaled(milliseconds);
  while (!condition()) {
    // One last try, since the condition may have come true after the loop tested it.
    if (static_cast<LONG>(GetTickCount() - end) >= 0) return condition();
    PumpMessagesFor(20);
  }
  return true;
}

std::string ClassOf(HWND window) {
  wchar_t name[128] = L"";
  GetClassNameW(window, name, 128);
  return Utf8(name);
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = L"";
  GetWindowTextW(window, text, 1024);
  return Utf8(text);
}

std::vector<HWND> ChildrenInOrder(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

HWND FindMainWindow(DWORD processId) {
  HWND main = nullptr;
  for (HWND window : TopLevelWindows(processId)) {
    const std::string name = ClassOf(window);
    // No class name: a window destroyed meanwhile, such as a box just closed.
    if (name.empty() || name == "#32770" || lstrcmpiA(name.c_str(), "IME") == 0) continue;
    if (main) return nullptr;  // more than one candidate: none is the main window
    main = window;
  }
  return main;
}

HWND FindVisibleBox(DWORD processId) {
  for (HWND window : TopLevelWindows(processId))
    if (IsMessageBox(window) && IsWindowVisible(window)) return window;
  return nullptr;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
  std::vector<HWND> visible;
  for (HWND window : TopLevelWindows(processId))
    if (IsWindowVisible(window)) visible.push_back(window);
  return visible;
}

std::string BoxText(HWND box) {
  wchar_t text[2048] = L"";
  // Text beyond 2047 characters is cut off by the buffer.
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  return Utf8(text);
}

std::vector<HWND> VisibleButtons(HWND parent) {
  std::vector<HWND> buttons;
  for (HWND child : ChildrenInOrder(parent))
    if (lstrcmpiA(ClassOf(child).c_str(), "Button") == 0 && IsWindowVisible(child))
      buttons.push_back(child);
  return buttons;
}

HWND FocusOf(DWORD threadId) {
  GUITHREADINFO info = {};
  // GetGUIThreadInfo fails unless the structure's size is set first.
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

int FocusedControlId(HWND parent, DWORD threadId) {
  HWND focus = FocusOf(threadId);
  // Only a direct child of `parent` counts; focus elsewhere gives 0, as no focus does.
  return focus && GetParent(focus) == parent ? GetDlgCtrlID(focus) : 0;
}

RECT RectInClient(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  // The rectangle is mapped as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Hex(unsigned long value) {
  char text[16];
  // Padded to eight digits: 255 gives 0x000000FF.
  snprintf(text, sizeof text, "0x%08lX", value);
  return text;
}
