// The operations the program's logic calls. Everything behind them is Windows; nothing in front of
// them includes <windows.h>, so the logic builds and is tested natively against a recording fake.
#pragma once

#include <stddef.h>

// A zero-terminated byte string in code page 936. An absent text (nullptr) counts as empty.
using AnsiText = const char*;
// An open file search, or nullptr when none is open.
using SearchHandle = void*;
// An event handler or exit routine: no arguments, no result.
using Routine = void (*)();

// One push button of a window, as the window's description lists it.
struct ButtonDescription {
  AnsiText name;  // form name, "按钮" and a number; the number is the control id
  int id;
  AnsiText caption;
  int left, top, width, height;  // client coordinates
  bool visible;
  Routine clicked;
};

// A fixed-size top-level window with a stretched background picture and push buttons.
struct WindowDescription {
  AnsiText kind;
  AnsiText title;
  int width, height;  // outer size, frame and title bar included
  bool visible;       // shown by creation itself
  bool enabled;
  bool minimiseBox, maximiseBox, sizable;
  bool escapeCloses;
  const unsigned char* picture;  // a JPEG file in memory, up to pictureEnd
  const unsigned char* pictureEnd;
  AnsiText iconGroup;  // name of the icon group resource the window icons come from
  const ButtonDescription* buttons;
  int buttonCount;
  const int* tabOrder;  // control ids in Tab order
  int tabOrderCount;
  Routine created;  // creation finished, before the window is ever shown
};

// Texts. Returned texts are new and belong to the caller.
AnsiText JoinTexts(AnsiText first, AnsiText second);
int CompareTexts(AnsiText left, AnsiText right);
void ReleaseText(AnsiText text);

// Start-up and the message loop.
void InitialiseRuntime();
void RegisterExitRoutine(Routine routine);
void LoadStartWindow(const WindowDescription& window);
void RunMessageLoop();

// Files beside the executable.
AnsiText GetRunDirectory();
AnsiText FindFileName(AnsiText pattern, SearchHandle& search);
void CloseFileSearch(SearchHandle& search);
bool DeleteFileAt(AnsiText path);
bool WriteWholeFile(AnsiText path, const unsigned char* record);

// User interface.
int ShowMessageBox(AnsiText text, int style, AnsiText caption = nullptr);
void SetWindowVisible(const WindowDescription& window, bool visible);
void DestroyMainWindow(const WindowDescription& window);
void OpenUrl(AnsiText address);
int EnableControlSkin(int style);

// Why the last file operation failed: the system's error code, and its description in the
// user's language (a new text).
int GetLastFailureCode();
AnsiText DescribeFailure(int code);
