// The control skin on real windows: which controls it takes, what it paints, what it leaves alone.
#include "platform/skin/control_skin.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace {

// Real child controls sit in one parent window that the suite shares, and the tests compare the
// window procedure in force, the pixels painted and the clicks reported with the skin off and on.
// CreateControl makes a control, Capture copies it into a Picture, and the colour predicates judge
// a face by range, not by exact value. The skin covers buttons that exist already as well as later
// ones, so three tests make one of each. The fixture switches the skin off and destroys the
// children around each test, because the skin, the parent and the click counters outlive a single
// test.
const COLORREF kBackdrop = RGB(40, 22, 52);  // dark purple, as behind the real buttons
const char kParentClass[] = "ControlSkinTestParent";
const int kButtonWidth = 120;
const int kButtonHeight = 30;

int clickedId;  // control id of the last BN_CLICKED the parent saw
// Counted as well as the id, so that a button that notifies twice fails as surely as a silent one.
// Tests zero both before a click.
int clickCount;

void FillBackdrop(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(kBackdrop);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // WM_COMMAND carries the notification code in the high word of wParam and the control id in
      // the low word. Other notifications are swallowed without counting.
      if (HIWORD(wParam) == BN_CLICKED) {
        clickedId = LOWORD(wParam);
        ++clickCount;
      }
      return 0;
    // Both messages carry a device context in wParam, so one painter serves the screen and any
    // child that asks its parent for what lies behind it. Returning 1 says the background is done,
    // and the class has no brush that could do it instead.
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      FillBackdrop(window, reinterpret_cast<HDC>(wParam));
      return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Empties the queue and returns without waiting for more. The tests run no loop of their own, so
// posted input reaches the windows only through here or through a modal box's loop.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

HWND CreateParent() {
  // One process can register a class name only once, so success is remembered across calls, while
  // a failed attempt is tried again next time.
  static bool registered;
  if (!registered) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kParentClass;
    registered = RegisterClassA(&windowClass) != 0;
  }
  // A popup without frame or caption is all client area, so at 0, 0 a child's coordinates are also
  // its screen coordinates.
  HWND parent = CreateWindowExA(0, kParentClass, "skin test", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  PumpMessages();
  return parent;
}

HWND CreateControl(HWND parent, const char* className, DWORD style, const char* text, int id,
                   int top = 10) {
  // For a child window the menu argument carries the control id, which later comes back in
  // WM_COMMAND. With the default top of 10 and a height of 30, a second control at 50 stays clear
  // of the first.
  HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10,
                                 top, kButtonWidth, kButtonHeight, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
  return control;
}

// The call must match the window's own character set. For the other set Windows may return a
// conversion handle instead of the procedure's address, and comparing that would say nothing about
// subclassing.
LONG_PTR ProcOf(HWND window) {
  return IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                 : GetWindowLongPtrA(window, GWLP_WNDPROC);
}

// The procedure that windows of the class start with. If ProcOf differs from it, the window has
// been subclassed, which is the only reference for a button created while the skin was already on.
LONG_PTR ClassProcOf(HWND window) {
  return IsWindowUnicode(window) ? GetClassLongPtrW(window, GCLP_WNDPROC)
                                 : GetClassLongPtrA(window, GCLP_WNDPROC);
}

// Pixels row by row from the top, without padding and without any GDI handle, so a picture may
// outlive its control. In a button 120 wide, the pixel at (4, 15) is element 15 * 120 + 4 = 1804.
struct Picture {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;
  COLORREF At(int x, int y) const {
    // The bitmap keeps a pixel as 0xRRGGBB while a COLORREF is 0xBBGGRR, so red and blue change
    // places. RGB(40, 22, 52) is 0x281634 in the bitmap and 0x341628 as a COLORREF.
    DWORD pixel = pixels[y * width + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // A caption would be drawn across this point, so the tests that read it give their buttons an
  // empty text.
  COLORREF Centre() const { return At(width / 2, height / 2); }
  // Both pictures must have the same size, since the other one is read at each index of this one.
  // The top byte of a pixel is no part of its colour and is masked out.
  int DifferingPixels(const Picture& other) const {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      count += (pixels[i] & 0xFFFFFF) != (other.pixels[i] & 0xFFFFFF);
    return count;
  }
};

// Copies a control's client area, either as it paints itself on request or as it is on screen.
Picture Capture(HWND control, bool fromScreen) {
  RECT client;
  GetClientRect(control, &client);
  Picture picture;
  picture.width = client.right;
  picture.height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the bitmap top-down, so that row 0 is the top row and At needs no
  // flipping.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  // At four bytes a pixel, rows need no padding, which lets the whole bitmap be copied below as
  // width * height values.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Areas the control leaves unpainted stay white, the same in each capture, and cannot pass for a
  // dark plum or peat face.
  PatBlt(memory, 0, 0, picture.width, picture.height, WHITENESS);
  if (fromScreen)
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
  else
    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  // GDI may hold drawing calls back in a batch. They must be finished before the bitmap's memory
  // is read directly.
  GdiFlush();
  const DWORD* pixels = static_cast<const DWORD*>(bits);
  // The bits belong to the bitmap, so they are copied before it is deleted.
  picture.pixels.assign(pixels, pixels + picture.width * picture.height);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  return picture;
}

// The control draws into memory, so the result does not depend on what is on the screen or on a
// paint message still pending.
Picture Render(HWND control) { return Capture(control, false); }

// The pointer's move reaches the button through the display server, which takes its time on a
// busy machine: up to 2 s for the button to look otherwise, then the test judges what it shows.
void MoveCursorAndWaitForNewLook(HWND button, int x, int y) {
  // Taken before the pointer moves, or a quick change would already be part of the picture it is
  // compared with.
  const Picture before = Render(button);
  SetCursorPos(x, y);
  for (int i = 0; i < 100; ++i) {
    Sleep(20);
    PumpMessages();
    if (Render(button).DifferingPixels(before) > 0) break;
  }
}

// Brightness from 0 to 255, with green weighing most and blue least. The backdrop gives (120 + 132
// + 52) / 10 = 30.
int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// Red and blue must each exceed green by more than 20. The backdrop just fails, as its red of 40
// is not above 22 + 20, so a button that merely lets it show through is not taken for plum.
bool LooksPlum(COLORREF c) {
  return GetRValue(c) > GetGValue(c) + 20 && GetBValue(c) > GetGValue(c) + 20 && Luma(c) < 120;
}
// A dark brown: RGB(90, 60, 40) fits, with 90 > 60 > 40, 90 > 40 + 40 and a brightness of 67. Plum
// needs blue above green and peat the reverse, so no colour fits both.
bool LooksPeat(COLORREF c) {
  return GetRValue(c) > GetGValue(c) && GetGValue(c) > GetBValue(c) &&
         GetRValue(c) > GetBValue(c) + 40 && Luma(c) < 130;
}
// A light neutral grey fits as well, so the test also compares the face with the system's button
// colour.
bool LooksMist(COLORREF c) { return GetBValue(c) >= GetRValue(c) && Luma(c) > 180; }

struct SchemeCase {
  SkinScheme scheme;
  bool (*fits)(COLORREF);
};
const SchemeCase kSchemes[] = {
    {SkinScheme::Heather, LooksPlum}, {SkinScheme::Peat, LooksPeat}, {SkinScheme::Mist, LooksMist}};

// Only gathers the windows, so that none is destroyed while Windows is still walking through them.
BOOL CALLBACK CollectChild(HWND child, LPARAM children) {
  reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
  return TRUE;
}

// One parent for the whole suite: Wine takes about two seconds to tear down a shown top-level.
class ControlSkinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parent = CreateParent(); }
  static void TearDownTestSuite() { DestroyWindow(parent); }
  void SetUp() override {
    // A failed assertion here keeps the test body from running without a parent.
    ASSERT_NE(parent, nullptr);
    DisableControlSkin();
    SetCursorPos(1000, 740);  // the hot state only when a test asks for it
  }
  void TearDown() override {
    DisableControlSkin();
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) DestroyWindow(child);
  }
  // Static because the suite creates the window before any fixture object exists.
  static HWND parent;
};
HWND ControlSkinTest::parent;

// The A functions read text in this code page, and the captions here are Chinese. A wrongly set up
// environment shows here by name.
TEST(ControlSkinEnvironment, RunsWithChineseAnsiCodePage) { EXPECT_EQ(GetACP(), 936u); }

// The first button lives through all three schemes without a switch-off between them, so changing
// from one scheme to the next is covered too. The other controls are compared with what was
// recorded before the skin was ever on.
TEST_F(ControlSkinTest, EachStyleSkinsPushButtonsOnlyInItsOwnColours) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HWND before = CreateControl(parent, "Button", BS_PUSHBUTTON, "", 1);
  // Shows that the plain face is the system colour, which gives the later checks against it their
  // meaning.
  EXPECT_EQ(Render(before).Centre(), face);
  struct Untouched {
    HWND window;
    LONG_PTR proc;
    Picture look;
  };
  std::vector<Untouched> others;
  const DWORD kOtherStyles[] = {BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_GROUPBOX};
  for (DWORD style : kOtherStyles) {
    HWND other = CreateControl(parent, "Button", style, "安装汉化", 10, 50);
    others.push_back({other, ProcOf(other), Render(other)});
  }
  HWND label = CreateControl(parent, "Static", SS_LEFT, "卸载汉化", 11, 90);
  others.push_back({label, ProcOf(label), Render(label)});

  std::vector<COLORREF> faces;
  for (const SchemeCase& scheme : kSchemes) {
    SCOPED_TRACE(static_cast<int>(scheme.scheme));
    EnableControlSkin(scheme.scheme);
    HWND after = CreateControl(parent, "Button", BS_DEFPUSHBUTTON, "", 2, 130);
    for (HWND button : {before, after}) {
      EXPECT_NE(ProcOf(button), ClassProcOf(button));
      COLORREF centre = Render(button).Centre();
      EXPECT_NE(centre, face);
      EXPECT_TRUE(scheme.fits(centre)) << std::hex << centre;
    }
    faces.push_back(Render(before).Centre());
    // Checkboxes share the class Button with push buttons, so a skin that took new windows by
    // class name alone would be caught here.
    HWND laterCheckbox = CreateControl(parent, "Button", BS_AUTOCHECKBOX, "", 12, 170);
    EXPECT_EQ(ProcOf(laterCheckbox), ClassProcOf(laterCheckbox));
    for (const Untouched& other : others) {
      EXPECT_EQ(ProcOf(other.window), other.proc);
      EXPECT_EQ(Render(other.window).DifferingPixels(other.look), 0);
    }
    DestroyWindow(laterCheckbox);
    // Destroyed each round, so that the next scheme gets a button created under it.
    DestroyWindow(after);
  }
  // All three pairs are needed: the first and third could be equal though both differ from the
  // second.
  EXPECT_NE(faces[0], faces[1]);
  EXPECT_NE(faces[1], faces[2]);
  EXPECT_NE(faces[0], faces[2]);
}

// The skin must not take over the button's behaviour: same styles, same notifications.
TEST_F(ControlSkinTest, ButtonsKeepTheirStylesAndStillClick) {
  struct ClickCase {
    const char* how;
    void (*click)(HWND);
  };
  const ClickCase kClicks[] = {
      {"BM_CLICK", [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); }},
      {"Space",
       [](HWND b) {
         SetFocus(b);
         // The values are those of a real key press: repeat count 1, the key's scan code, and on
         // release the two top bits for a key that was down and is going up. The button clicks on
         // release and needs both messages.
         SendMessageA(b, WM_KEYDOWN, VK_SPACE, 0x00390001);
         SendMessageA(b, WM_KEYUP, VK_SPACE, 0xC0390001);
       }},
  };
  const DWORD kStyles[] = {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_PUSHBUTTON | BS_MULTILINE | BS_LEFT};
  for (DWORD style : kStyles) {
    HWND existing = CreateControl(parent, "Button", style, "访问汉化组论坛", 20);
    // Recorded before the skin goes on. It also serves for the later button, which is created with
    // the same style.
    const LONG created = GetWindowLongA(existing, GWL_STYLE);
    EnableControlSkin(SkinScheme::Heather);
    HWND later = CreateControl(parent, "Button", style, "访问汉化组论坛", 21, 50);
    for (HWND button : {existing, later}) {
      const int id = GetDlgCtrlID(button);
      SCOPED_TRACE(id);
      EXPECT_NE(ProcOf(button), ClassProcOf(button));
      EXPECT_EQ(GetWindowLongA(button, GWL_STYLE), created);
      for (const ClickCase& click : kClicks) {
        SCOPED_TRACE(click.how);
        clickedId = 0;
        clickCount = 0;
        click.click(button);
        // Lets a notification that was posted instead of sent arrive before the count, so a late
        // duplicate is noticed.
        PumpMessages();
        EXPECT_EQ(clickCount, 1);
        EXPECT_EQ(clickedId, id);
        EXPECT_EQ(GetWindowLongA(button, GWL_STYLE), created);
      }
    }
    // Off again before the next style, whose existing button must be created without the skin.
    DisableControlSkin();
    DestroyWindow(later);
    DestroyWindow(existing);
  }
}

// Filled by the timer callback and checked after the box has closed. It goes through a global
// because a timer procedure is given no data of the caller's.
struct BoxFinding {
  bool found;
  bool subclassed;
  COLORREF face;
  int ticks;
};
BoxFinding boxFinding;

BOOL CALLBACK FindBox(HWND window, LPARAM box) {
  char className[16];
  GetClassNameA(window, className, sizeof className);
  // The class of Windows dialog boxes, message boxes included. A longer name is cut to fit the
  // buffer and still cannot match. Returning TRUE goes on to the next window.
  if (lstrcmpA(className, "#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(box) = window;
  return FALSE;
}

// Runs inside the message box's own loop while the test is blocked in MessageBoxA. If the box or
// its button is not there yet, the timer is left running for another try.
void CALLBACK InspectMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  HWND ok = box ? GetDlgItem(box, IDOK) : nullptr;
  if (!ok && ++boxFinding.ticks < 100) return;
  // A timer repeats until it is killed, and the box is to be inspected once.
  KillTimer(nullptr, timer);
  if (!ok) return;
  boxFinding.found = true;
  boxFinding.subclassed = ProcOf(ok) != ClassProcOf(ok);
  Picture look = Render(ok);
  // Four pixels in at half height lies inside the border and left of the centred caption, so this
  // is the bare face.
  boxFinding.face = look.At(4, look.height / 2);
  // Posted so that this callback returns first; the box's loop then handles the click and closes
  // the box with IDOK.
  PostMessageA(ok, BM_CLICK, 0, 0);
}

TEST_F(ControlSkinTest, MessageBoxButtonsAreSkinned) {
  EnableControlSkin(SkinScheme::Heather);
  boxFinding = {};
  // Must be set before the box opens, as MessageBoxA returns only once it is answered. Without a
  // window, Windows chooses the timer's id and hands it to the callback.
  ASSERT_NE(SetTimer(nullptr, 0, 50, InspectMessageBox), 0u);
  int answer = MessageBoxA(parent, "本补丁仅供学习交流使用", "说明什么的", MB_OKCANCEL);
  ASSERT_TRUE(boxFinding.found);
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(boxFinding.subclassed);
  EXPECT_TRUE(LooksPlum(boxFinding.face)) << std::hex << boxFinding.face;
}

// Each state is entered, pictured, left and pictured again on one button, so the two pictures
// differ by that state alone. The default state comes with the creation style, so its enter step
// does nothing.
TEST_F(ControlSkinTest, EveryStateRendersItsOwnWay) {
  struct StateCase {
    const char* state;
    DWORD style;
    void (*enter)(HWND);
    void (*leave)(HWND);
  };
  const StateCase kStates[] = {
      {"pressed", BS_PUSHBUTTON, [](HWND b) { SendMessageA(b, BM_SETSTATE, TRUE, 0); },
       [](HWND b) { SendMessageA(b, BM_SETSTATE, FALSE, 0); }},
      {"disabled", BS_PUSHBUTTON, [](HWND b) { EnableWindow(b, FALSE); },
       [](HWND b) { EnableWindow(b, TRUE); }},
      {"focused", BS_PUSHBUTTON, [](HWND b) { SetFocus(b); }, [](HWND) { SetFocus(nullptr); }},
      {"default", BS_DEFPUSHBUTTON, [](HWND) {},
       [](HWND b) { SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE); }},
      {"hot", BS_PUSHBUTTON,
       [](HWND b) {
         RECT r;
         GetWindowRect(b, &r);
         MoveCursorAndWaitForNewLook(b, r.left + 5, r.top + 5);
       },
       [](HWND b) { MoveCursorAndWaitForNewLook(b, 1000, 740); }},
  };
  EnableControlSkin(SkinScheme::Heather);
  // Windows can hide focus marks until the keyboard is used. Clearing that flag lets the focused
  // state show itself.
  SendMessageA(parent, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  for (const StateCase& state : kStates) {
    SCOPED_TRACE(state.state);
    // A new button for each state, so that nothing left over from one can colour the next.
    HWND button = CreateControl(parent, "Button", state.style, "安装汉化", 30);
    state.enter(button);
    Picture entered = Render(button);
    state.leave(button);
    Picture left = Render(button);
    // A state must change a visible part of the button, not a stray pixel.
    EXPECT_GT(entered.DifferingPixels(left), kButtonWidth / 2);
    EXPECT_TRUE(LooksPlum(left.At(4, kButtonHeight / 2)));
    DestroyWindow(button);
  }
}

// The button's own procedure paints straight to the screen on some messages; ours must end on top.
TEST_F(ControlSkinTest, ScreenShowsTheSkinAfterEveryRepaintTrigger) {
  struct Trigger {
    const char* message;
    void (*send)(HWND);
  };
  // The order matters, because all rows act on one button: each off row undoes the row before it,
  // and the button is disabled only between the two WM_ENABLE rows.
  const Trigger kTriggers[] = {
      {"BM_SETSTATE on", [](HWND b) { SendMessageA(b, BM_SETSTATE, TRUE, 0); }},
      {"BM_SETSTATE off", [](HWND b) { SendMessageA(b, BM_SETSTATE, FALSE, 0); }},
      {"WM_SETFOCUS", [](HWND b) { SetFocus(b); }},
      {"WM_KILLFOCUS", [](HWND) { SetFocus(nullptr); }},
      {"WM_ENABLE off", [](HWND b) { EnableWindow(b, FALSE); }},
      {"WM_ENABLE on", [](HWND b) { EnableWindow(b, TRUE); }},
      {"WM_SETTEXT", [](HWND b) { SetWindowTextA(b, "卸载汉化"); }},
      {"BM_SETSTYLE", [](HWND b) { SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE); }},
      {"WM_UPDATEUISTATE",
       [](HWND b) { SendMessageA(b, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0); }},
  };
  HWND button = CreateControl(parent, "Button", BS_PUSHBUTTON, "安装汉化", 40);
  EnableControlSkin(SkinScheme::Heather);
  // Paints what is still pending, parent first, so that the first capture shows the result of its
  // trigger and not an unfinished window.
  UpdateWindow(parent);
  UpdateWindow(button);
  for (const Trigger& trigger : kTriggers) {
    SCOPED_TRACE(trigger.message);
    trigger.send(button);
    // Read without pumping messages in between. Anything drawn over the skin is still there to be
    // seen, since no later paint message has had the chance to cover it.
    Picture onScreen = Capture(button, true);
    EXPECT_EQ(onScreen.DifferingPixels(Render(button)), 0);
    EXPECT_TRUE(LooksPlum(onScreen.At(4, kButtonHeight / 2)) ||
                !IsWindowEnabled(button));  // the disabled face is a grey plum
    EXPECT_NE(onScreen.At(4, kButtonHeight / 2), GetSysColor(COLOR_BTNFACE));
  }
}

TEST_F(ControlSkinTest, SwitchingOffRestoresTheOriginalProcedures) {
  HWND existing = CreateControl(parent, "Button", BS_PUSHBUTTON, "安装汉化", 50);
  // Procedure and picture are taken before the skin was ever on, as the state that each switch-off
  // must bring back.
  const LONG_PTR original = ProcOf(existing);
  const Picture unskinned = Render(existing);
  // The second round shows that switching off leaves nothing behind that hinders switching on
  // again.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(DisableControlSkin());  // nothing on
    EnableControlSkin(SkinScheme::Heather);
    EnableControlSkin(SkinScheme::Peat);  // on twice: one subclass, the second scheme
    HWND whileOn = CreateControl(parent, "Button", BS_PUSHBUTTON, "卸载汉化", 51, 50);
    EXPECT_TRUE(LooksPeat(Render(existing).At(4, kButtonHeight / 2)));
    EXPECT_NE(ProcOf(whileOn), ClassProcOf(whileOn));

    EXPECT_TRUE(DisableControlSkin());
    // If the second scheme had put another subclass on top of the first, removing one would not
    // bring the original back.
    EXPECT_EQ(ProcOf(existing), original);
    EXPECT_EQ(ProcOf(whileOn), ClassProcOf(whileOn));
    EXPECT_EQ(Render(existing).DifferingPixels(unskinned), 0);
    // Switching off must also end the skinning of new buttons, not just release those already
    // taken.
    HWND afterOff = CreateControl(parent, "Button", BS_PUSHBUTTON, "", 52, 90);
    EXPECT_EQ(ProcOf(afterOff), ClassProcOf(afterOff));
    EXPECT_EQ(Render(afterOff).Centre(), GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(DisableControlSkin());
    DestroyWindow(afterOff);
    DestroyWindow(whileOn);
  }
}

}  // namespace
