// Shared by the platform layer's own files; the program's logic never sees this.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

// A UTF-16 string as Windows' wide functions take it.
using WideText = OwnedString<wchar_t>;

// Makes the system folder the only place DLLs are loaded from; the first thing the program does.
void RestrictDllSearchToSystemFolder();

enum class FatalReason { OutOfMemory, WindowDescriptionUnreadable, WindowNotCreated };

// Tells the user, releases the platform's resources and ends the process with exit code -1.
[[noreturn]] void RaiseFatalError(FatalReason reason);

// UTF-8 to UTF-16 and back (unicode.cpp).
WideText Widen(const char* utf8);
Text Narrow(const wchar_t* wide, size_t length);

// The directory part of an executable's full path: the length before its last backslash, 0 when
// there is none. A drive root leaves the bare drive ("C:").
size_t DirectoryLength(const wchar_t* path);
// The form in which Windows accepts a full path of any length: paths too long for the plain form
// get the \\?\ prefix (\\?\UNC\ for network paths).
WideText LongPathForm(const WideText& path);

// Where new content for `target` is written first: beside it, under a name unique to the run.
WideText TemporaryPath(const WideText& target, unsigned long unique);
// Whether a bare file name is one that TemporaryPath gives (or the older fixed
// "<target>.installing") for a target of that bare name.
bool IsTemporaryOf(const wchar_t* name, const wchar_t* targetName);

// Window placement and icon choice, kept free of Windows types so they can be tested natively.
struct ScreenPoint {
  int x, y;
};
ScreenPoint CentreOnScreen(int screenWidth, int screenHeight, int width, int height);
// A length of `from` dots per inch (96 unless said) at `dpi`, rounded as Windows rounds.
int ScaledForDpi(int value, unsigned dpi, unsigned from = 96);

struct IconDirectoryEntry {
  int width;        // 0 stands for 256
  int colourCount;  // the directory's colour-count field
};
// The image of an icon group that best fits a window icon `width` pixels wide, of those with a
// colour count of 16 or more: the first of that width, else the smallest wider one, else the
// widest narrower one; the last image when none qualifies.
int SelectWindowIcon(const IconDirectoryEntry* entries, int count, int width);

// MessageBoxW flags for a box with an icon and an OK button, and for a box asking to retry.
unsigned MessageBoxFlags(BoxIcon icon);
unsigned RetryBoxFlags();
// Whether MessageBoxW's result is the Retry button.
bool IsRetryButton(int result);
// The fault a system error code stands for.
FileFault FileFaultOf(unsigned long systemError);

// The full path of a file in the program's directory, in the form Windows accepts at any length.
WideText PathBesideProgram(const char* name);
// Files by full path (files.cpp); the `BesideProgram` operations build the path and call these.
bool FileExistsAt(const WideText& path);
FileOutcome WriteWholeFile(const WideText& path, const unsigned char* record);
FileOutcome DeleteFileAt(const WideText& path);
// The outcome of a failure with this system error code (failure.cpp).
FileOutcome FailureOutcome(unsigned long systemError);

// Registers the main window's class; a failure is fatal.
void PrepareWindowClass();
// Frees the window icons, the buttons' font and the picture.
void ReleaseWindowResources();
// Switches the control skin off; true when it was on.
bool DisableControlSkin();
// Whether RunMessageLoop has begun, and the code of the quit request that ended it.
bool MessageLoopStarted();
bool IsMainWindowAlive();
int QuitCode();
// Handles keys addressed to the main window or its buttons before normal dispatch; true when
// the key has been dealt with.
bool HandleWindowKey(const struct tagMSG& message);
// The shutdown sequence after the message loop; returns the process exit code.
int EndProgram(int exitCode);
