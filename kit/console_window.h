// The console release.exe prints to: when it waits before closing, and what it says then.
#pragma once

// A console that only this program has was opened for it: Explorer started it (a double click,
// or a release file dropped on it), and the window closes as the program ends, taking the
// report with it. Only then does the program wait for a key at its end; started from cmd,
// PowerShell or a script, or with its input or output redirected, it returns at once.
bool WaitsForKeyAtEnd(unsigned long processesOnConsole, bool inputIsConsole, bool outputIsConsole);

// The line it waits with, in Chinese and English.
extern const char kCloseWindowPrompt[];
