// Real keyboard and mouse input, as a user gives it, to whatever window is in the foreground.
#pragma once

#include <windows.h>

#include <vector>

// Presses the keys in order and releases them in reverse: {VK_SHIFT, VK_TAB} is Shift+Tab.
bool PressKeys(const std::vector<WORD>& keys);
bool ClickAt(POINT screenPoint);
// Makes `window` the foreground window; false if it is not after a short wait.
bool BringToFront(HWND window);
