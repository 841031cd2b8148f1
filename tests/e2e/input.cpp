#include "tests/e2e/input.h"

#include "tests/e2e/windows_query.h"

namespace {
INPUT Key(WORD key, bool release) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));  // MAPVK_VK_TO_VSC
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT Mouse(DWORD flags, POINT at) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(at.x, 65536, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = MulDiv(at.y, 65536, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

bool Send(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}
}  // namespace

bool PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(Key(key, false));
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(Key(*key, true));
  return Send(inputs);
}

bool ClickAt(POINT screenPoint) {
  std::vector<INPUT> inputs = {Mouse(MOUSEEVENTF_MOVE, screenPoint)};
  if (!Send(inputs)) return false;
  PumpMessagesFor(Scaled(100));
  inputs = {Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, screenPoint),
            Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, screenPoint)};
  return Send(inputs);
}

// Asked again until it holds: a program that starts meanwhile (the game, on the slow 32-bit
// route) may take the foreground after the first request.
bool BringToFront(HWND window) {
  return WaitUntil(
      [&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      5000);
}
