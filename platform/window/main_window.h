// The main window, as the process's start-up, message loop and shutdown see it. The logic makes
// it through the seam (LoadStartWindow, ShowMainWindow, DestroyMainWindow).
#pragma once

#include <windows.h>

// Registers the main window's class; a failure is fatal.
void RegisterMainWindowClass();
bool IsMainWindowAlive();
// Handles keys addressed to the main window or its buttons before normal dispatch; true when
// the key has been dealt with.
bool HandleWindowKey(const MSG& message);
