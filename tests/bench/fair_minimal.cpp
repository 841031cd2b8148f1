// The least work the program's start-up order needs, the fair baseline of the start-up figures:
// a hidden 500 × 375 window with three push buttons, then a task-modal box; after OK the window is
// shown, painting a plain background.
#include <windows.h>

namespace {
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.lpszClassName = L"FairMinimal";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"fair minimal",
                                WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 262, 196, 500, 375,
                                nullptr, nullptr, instance, nullptr);
  const wchar_t* captions[] = {L"安装汉化", L"卸载汉化", L"访问汉化组论坛"};
  for (int i = 0; i < 3; ++i) {
    HWND button = CreateWindowExW(0, L"BUTTON", captions[i],
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 20,
                                  229 + 40 * i, 120, 30, window, nullptr, instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  }
  MessageBoxW(nullptr, L"本补丁仅供学习交流使用，请于下载24后删除~！", L"说明什么的",
              MB_OK | MB_TASKMODAL);
  ShowWindow(window, SW_SHOW);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
