/*
 * Shows the progress of long work inside the main window: a framed panel with a label, a bar,
 * figures and a Cancel button. A timer started with the work drives it: each tick takes the work's
 * progress, brings the panel up once the work has lasted long enough, and invalidates the panel
 * when what it shows has changed. Painting reads the last tick's values from one shared record and
 * doesn't ask the work itself, so a repaint between ticks shows the same state. The Cancel button
 * must be created before it is placed, because it is found by its id.
 */
#include "platform/window/progress_panel.h"

#include <string.h>

#include "platform/graphics/dpi.h"
#include "platform/graphics/pure/scaling.h"
#include "platform/skin/control_skin.h"
#include "platform/skin/skin_paint.h"
#include "platform/text/utf16.h"
#include "platform/window/taskbar_progress.h"
#include "platform/window/window_state.h"
#include "platform/work/work.h"

namespace {
// At 96 dots per inch, in client coordinates: right of the buttons, level with the upper two, and
// above the group's credit in the picture's lower corner, which stays in sight.
constexpr RECT kPanel = {156, 229, 488, 309};
constexpr RECT kLabel = {166, 235, 478, 255};
constexpr RECT kBar = {166, 261, 390, 275};
constexpr RECT kFigures = {166, 279, 390, 301};
constexpr RECT kCancel = {402, 259, 478, 287};
// Progress appears only for work that takes this long: a 6 MB release is done well before.
constexpr DWORD kShowAfterMilliseconds = 300;
constexpr UINT kTickMilliseconds = 50;
// Finer than the bar's pixels at 96 dots per inch, where 222 lie inside the border, so the bar can
// move pixel by pixel.
constexpr unsigned kBarSteps = 1000;

// What the panel shows now; a fresh value means no panel.
struct Shown {
  bool on = false;
  unsigned barStep = 0;
  Text figures, label;
  // Null unless a child of the window had the focus when the panel appeared.
  HWND focusBefore = nullptr;
};
Shown gShown;
TaskbarProgress gTaskbar;

RECT Scaled(const RECT& rect, UINT dpi) {
  return {ScaledForDpi(rect.left, dpi), ScaledForDpi(rect.top, dpi), ScaledForDpi(rect.right, dpi),
          ScaledForDpi(rect.bottom, dpi)};
}

// Style 0 takes the system's colours, read at each paint so that a change of them is picked up.
ProgressColours Colours() {
  const int style = ActiveSkinStyle();
  if (style) return ProgressColoursOf(style);
  return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
          GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_WINDOW),  GetSysColor(COLOR_HIGHLIGHT)};
}

// The stock DC brush takes its colour from the device context, so there is no brush to create or
// delete.
void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A vertical gradient inside a 1-pixel border.
void FillFramed(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF border) {
  Fill(dc, rect, border);
  // A rectangle of two rows or fewer leaves nothing to loop over and stays all border.
  const int height = rect.bottom - rect.top - 2;
  for (int row = 0; row < height; ++row) {
    const auto mix = [&](int from, int to) {
      // The first row gets `from` and the last gets `to`: 200 to 100 over 5 rows gives 200, 175,
      // 150, 125, 100. A single row divides by 1, not 0.
      return from + (to - from) * row / (height > 1 ? height - 1 : 1);
    };
    const COLORREF colour =
        RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
            mix(GetBValue(top), GetBValue(bottom)));
    const RECT line = {rect.left + 1, rect.top + 1 + row, rect.right - 1, rect.top + 2 + row};
    Fill(dc, line, colour);
  }
}

// The window's own buttons, which take no click while the work goes on.
void EnableButtons(HWND window, bool enable) {
  const WindowDescription& description = *gWindow.description;
  for (int i = 0; i < description.buttonCount; ++i)
    EnableWindow(GetDlgItem(window, description.buttons[i].id), enable);
}

void Invalidate(HWND window) {
  const RECT panel = Scaled(kPanel, LayoutDpiOf(window));
  InvalidateRect(window, &panel, FALSE);
}

// The focus is noted before the buttons are disabled, and Cancel is enabled and shown before it
// gets the focus, since a disabled window can't take it. An inactive window is left without
// SetFocus, which would activate it.
void ShowPanel(HWND window) {
  gShown.on = true;
  HWND focus = GetFocus();
  gShown.focusBefore = focus && GetParent(focus) == window ? focus : nullptr;
  HWND cancel = GetDlgItem(window, kCancelButtonId);
  EnableWindow(cancel, TRUE);
  ShowWindow(cancel, SW_SHOWNA);
  EnableButtons(window, false);
  if (GetActiveWindow() == window) SetFocus(cancel);
  Invalidate(window);
  gTaskbar.Prepare();
}
}  // namespace

// Made without size or place; PlaceCancelButton gives both. The caller's style lacks WS_VISIBLE,
// so the button stays hidden until the panel appears. Null on failure.
HWND CreateCancelButton(HWND window, HINSTANCE instance, DWORD style) {
  return CreateWindowExW(0, L"BUTTON", Widen("取消").c_str(), style, 0, 0, 0, 0, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelButtonId)), instance,
                         nullptr);
}

// The button only borrows the font, so the caller must keep it alive until another is set.
void PlaceCancelButton(HWND window, UINT dpi, HFONT font) {
  HWND cancel = GetDlgItem(window, kCancelButtonId);
  const RECT place = Scaled(kCancel, dpi);
  MoveWindow(cancel, place.left, place.top, place.right - place.left, place.bottom - place.top,
             TRUE);
  SendMessageW(cancel, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void ProgressWorkStarted(HWND window) {
  gShown = Shown();
  SetTimer(window, kProgressTimer, kTickMilliseconds, nullptr);
}

void ProgressTick(HWND window) {
  // A WM_TIMER already queued when the timer is killed can still arrive.
  if (!WorkGoingOn()) return;
  if (!gShown.on) {
    // Not behind a box the work is waiting on: the window there looks as it always did.
    if (BusyMilliseconds() < kShowAfterMilliseconds || !IsWindowEnabled(window)) return;
    ShowPanel(window);
  }
  // One snapshot serves the bar, the texts and the taskbar, so they agree within a tick.
  const WorkProgress progress = TakeProgress();
  const unsigned barStep = progress.count.Scaled(kBarSteps);
  // Stopping may take a moment: the file at work is finished or put back first.
  const bool stopping = CancelRequested();
  // Once cancelling has been requested, the button takes no further click.
  EnableWindow(GetDlgItem(window, kCancelButtonId), !stopping);
  Text label(stopping ? "正在取消……" : progress.doing.c_str());
  if (!stopping && !progress.file.empty()) label.Append("：").Append(progress.file);
  Text figures = ProgressFigures(progress.count);
  // Ticks come up to 20 times a second; only a visible difference costs a repaint.
  if (barStep != gShown.barStep || strcmp(label.c_str(), gShown.label.c_str()) != 0 ||
      strcmp(figures.c_str(), gShown.figures.c_str()) != 0) {
    gShown.barStep = barStep;
    // Text can't be copied, so both are moved, after the comparison has used them.
    gShown.label = static_cast<Text&&>(label);
    gShown.figures = static_cast<Text&&>(figures);
    Invalidate(window);
  }
  gTaskbar.Show(window, progress.count.counted(), progress.count.whole());
}

void ProgressWorkEnded(HWND window) {
  KillTimer(window, kProgressTimer);
  // The buttons first, the taskbar after: they are what the player is waiting for.
  if (gShown.on) {
    ShowWindow(GetDlgItem(window, kCancelButtonId), SW_HIDE);
    EnableButtons(window, true);
    // Works only after the buttons are enabled again.
    if (gShown.focusBefore && GetActiveWindow() == window) SetFocus(gShown.focusBefore);
    Invalidate(window);
    // The repaint comes later as a message, finds no panel and restores the background.
    gShown = Shown();
  }
  // Also reached when the work ended before the panel appeared.
  gTaskbar.Clear();
}

bool ProgressPanelShown() { return gShown.on; }

// Draws in client coordinates, also into an off-screen canvas whose origin the caller has shifted.
// `area` only decides whether to draw; the whole panel is then drawn and clipped by the target.
void PaintProgressPanel(HWND window, HDC dc, const RECT& area) {
  if (!gShown.on) return;
  const UINT dpi = LayoutDpiOf(window);
  const RECT panel = Scaled(kPanel, dpi);
  RECT overlap;
  if (!IntersectRect(&overlap, &panel, &area)) return;
  const ProgressColours colours = Colours();
  FillFramed(dc, panel, colours.panelTop, colours.panelBottom, colours.border);

  RECT bar = Scaled(kBar, dpi);
  FillFramed(dc, bar, colours.track, colours.track, colours.border);
  // The filled part of the width inside the border, rounded down: step 333 of 1000 over 222 pixels
  // gives 73.
  RECT done = {bar.left + 1, bar.top + 1,
               bar.left + 1 +
                   static_cast<int>((bar.right - bar.left - 2) *
                                    static_cast<long long>(gShown.barStep) / kBarSteps),
               bar.bottom - 1};
  if (done.right > done.left) Fill(dc, done, colours.bar);

  const HGDIOBJ before = SelectObject(dc, gWindow.buttonFont.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colours.text);
  RECT label = Scaled(kLabel, dpi);
  // A label too long for its line is shortened with an ellipsis, keeping as much as possible after
  // the last backslash. DT_NOPREFIX lets an & in a file name appear as it is.
  DrawTextW(dc, Widen(gShown.label.c_str()).c_str(), -1, &label,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  RECT figures = Scaled(kFigures, dpi);
  DrawTextW(dc, Widen(gShown.figures.c_str()).c_str(), -1, &figures,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Deselects the button font, which a change of scale replaces and frees.
  SelectObject(dc, before);
}
