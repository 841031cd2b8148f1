// Shared by the platform layer's own files; the program's logic never sees this.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

enum class FatalReason { OutOfMemory, WindowDescriptionUnreadable, WindowNotCreated };

// Tells the user, skips the exit routine, releases the platform's resources and ends the
// process with exit code -1.
[[noreturn]] void RaiseFatalError(FatalReason reason);

// True for addresses inside the program's loaded image, where its constant texts live.
bool IsInProgramImage(const void* address);

// A new text holding exactly `length` bytes of `bytes`.
AnsiText CopyText(const char* bytes, size_t length);

// The byte offset of the last path separator in `path`, walking it by characters so that the
// trail byte of a double-byte character never counts; -1 when there is none.
using LeadByteTest = bool (*)(unsigned char byte);
long FindLastSeparator(const char* path, LeadByteTest isLeadByte);

// Window placement and icon choice, kept free of Windows types so they can be tested natively.
struct ScreenPoint {
  int x, y;
};
ScreenPoint CentreOnScreen(int screenWidth, int screenHeight, int width, int height);

struct IconDirectoryEntry {
  int width;        // 0 stands for 256
  int colourCount;  // the directory's colour-count field
};
// Index of the first entry `width` pixels wide with a colour count of 16 or more, else the last.
int SelectWindowIcon(const IconDirectoryEntry* entries, int count, int width);

// MessageBoxA flags for a style, and the button it returned mapped to the program's result.
unsigned MessageBoxFlags(int style);
int MessageBoxResult(int button);

// Registers the main window's class; a failure is fatal.
void PrepareWindowClass();
// Frees the window icons and the decoded background picture.
void ReleaseWindowResources();
// Whether RunMessageLoop has begun, and the code of the quit request that ended it.
bool MessageLoopStarted();
bool IsMainWindowAlive();
int QuitCode();
// Handles keys addressed to the main window or its buttons before normal dispatch; true when
// the key has been dealt with.
bool HandleWindowKey(const struct tagMSG& message);
// The shutdown sequence after the message loop; returns the process exit code.
int EndProgram(int exitCode);
