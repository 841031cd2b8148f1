// Looking at another process's windows from outside, and waiting for them with a time limit.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Every time limit is multiplied by this factor (slower emulated runs pass a larger one).
void SetTimeScale(int scale);
int Scaled(int milliseconds);
// Waits (not scaled), handling the driver's own window messages meanwhile.
void PumpMessagesFor(int milliseconds);
// Polls `condition`, handling messages, until it holds or the scaled time limit passes.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds);

// Names and texts as Unicode (UTF-8), read through the wide functions.
std::string ClassOf(HWND window);
std::string TextOf(HWND window);
std::vector<HWND> ChildrenInOrder(HWND parent);  // direct children, first created first

// The app's main window: its one top-level window that is neither a box nor an IME window.
HWND FindMainWindow(DWORD processId);
HWND FindVisibleBox(DWORD processId);
std::vector<HWND> VisibleTopLevelWindows(DWORD processId);
std::string BoxText(HWND box);
std::vector<HWND> VisibleButtons(HWND parent);
// The keyboard focus of a thread of any process.
HWND FocusOf(DWORD threadId);
// The id of the child of `parent` that has the focus of `threadId`, or 0.
int FocusedControlId(HWND parent, DWORD threadId);
RECT RectInClient(HWND parent, HWND child);
std::string Hex(unsigned long value);
