// Waits until Wine can create windows. In a new prefix the display driver becomes available only
// a few seconds after the session starts; until then CreateWindowEx fails.
#include <windows.h>

int main() {
  for (int tries = 0; tries < 150; ++tries) {
    HWND window = CreateWindowExA(0, "STATIC", "warm-up", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window) {
      DestroyWindow(window);
      return 0;
    }
    Sleep(200);
  }
  return 1;
}
