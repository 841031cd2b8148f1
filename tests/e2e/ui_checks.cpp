/*
 * Finds a process's message box, compares it with what a scenario expects, and answers it, all
 * from outside that process. A scenario takes the handle from WaitForBox, may pass it to
 * CheckBoxLooks while the box is still open, and then closes it through Answer or one of its
 * wrappers. Mismatches go to the check log and the checks carry on, except where a later step
 * would have nothing left to work on.
 */
#include "tests/e2e/ui_checks.h"

#include <vector>

#include "tests/e2e/check_log.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kBoxTimeout = 10000;  // from the process start or the click that opens it
const int kCloseTimeout = 5000;

// Red and blue must each exceed green by at least 20: (150, 100, 180) passes, while a grey such as
// (192, 192, 192) fails because 192 is below 212.
bool IsPurple(COLORREF colour) {
  return GetRValue(colour) >= GetGValue(colour) + 20 && GetBValue(colour) >= GetGValue(colour) + 20;
}

std::string ButtonName(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDRETRY:
      return "Retry";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
  }
  // An id without a name here still shows in the log, 7 as "#7".
  return "#" + std::to_string(id);
}

std::string ButtonNames(const std::vector<int>& ids) {
  std::string names;
  for (int id : ids) names += (names.empty() ? "" : ",") + ButtonName(id);
  return names;
}

// One LOG line per box text: line breaks shown as \n.
std::string OnOneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return line;
}
}  // namespace

HWND WaitForBox(DWORD processId, const std::string& name) {
  return WaitForBox(processId, name, kBoxTimeout);
}

HWND WaitForBox(DWORD processId, const std::string& name, int milliseconds) {
  HWND box = nullptr;
  // The condition stores the handle while it polls, so `box` holds the last poll's result: nullptr
  // after a timeout.
  CheckTrue(name + " appears",
            WaitUntil([&] { return (box = FindVisibleBox(processId)) != nullptr; }, milliseconds));
  return box;
}

void CheckBoxLooks(HWND box, const BoxExpectation& expected, HWND main,
                   const std::string& directory) {
  const std::string name = expected.name;
  CheckText(name + " caption", expected.caption, TextOf(box));
  const std::string text = BoxText(box);
  // rfind from position 0 can match only at the very start, which makes it a prefix test.
  if (expected.textBegins)
    Check(text.rfind(expected.text, 0) == 0, name + " text begins",
          "\"" + OnOneLine(expected.text) + "...\"", "\"" + OnOneLine(text) + "\"");
  else
    Check(expected.text == text, name + " text", "\"" + OnOneLine(expected.text) + "\"",
          "\"" + OnOneLine(text) + "\"");
  std::string ids;
  const std::vector<HWND> buttons = VisibleButtons(box);
  // The names are joined in child order, so the right buttons in another order fail too: "No,Yes"
  // is not "Yes,No".
  for (HWND button : buttons) ids += (ids.empty() ? "" : ",") + ButtonName(GetDlgCtrlID(button));
  CheckText(name + " buttons", ButtonNames(expected.buttons), ids);
  // The default button is drawn as such and has the focus, so that Enter or Space chooses it.
  const std::string wantedDefault =
      ButtonName(expected.defaultButton ? expected.defaultButton : expected.buttons.front());
  // Every button with the default style is collected, so two of them ("OK,Cancel") fail against
  // the one wanted name, as does none.
  std::string defaults;
  for (HWND button : buttons)
    if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      defaults += (defaults.empty() ? "" : ",") + ButtonName(GetDlgCtrlID(button));
  CheckText(name + " default button", wantedDefault, defaults);
  const int focused = FocusedControlId(box, GetWindowThreadProcessId(box, nullptr));
  CheckText(name + " focus on the default button", wantedDefault,
            focused ? ButtonName(focused) : "none");
  CheckTrue(name + " has no owner", GetWindow(box, GW_OWNER) == nullptr);
  CheckTrue(name + " is not system-modal (not topmost)",
            !(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST));
  if (main) CheckTrue(name + ": the main window is disabled (task-modal)", !IsWindowEnabled(main));

  CheckTrue(name + " pictures", SaveWindowPictures(directory, name, box));
  const Fields inside = DescribeInApp(box);
  // The icon and skin checks below read the probe's fields, so without an answer they are skipped.
  if (!CheckTrue(name + ": the probe answers", !inside.empty())) return;
  const std::string icon = FieldOf(inside, "icon.1088");
  if (expected.icon)
    CheckText(name + " icon", expected.icon, icon);
  else
    Note(name + " icon " + icon);
  if (icon != "none")
    CheckTrue(name + " icon control visible", IsWindowVisible(GetDlgItem(box, 1088)) != FALSE);
  for (HWND button : buttons)
    CheckSkinnedButton(name + " " + ButtonName(GetDlgCtrlID(button)) + " button", button, inside);
}

bool Answer(HWND box, int button) {
  PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
  // A hidden box counts as closed even while its handle still exists.
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kCloseTimeout);
}

bool AnswerOk(HWND box) { return Answer(box, IDOK); }

void AnswerAndCheckEnabled(HWND box, int button, const BoxExpectation& expected, HWND main) {
  const std::string after = " after " + ButtonName(button);
  // A box that stays open ends the check here, without a second wait for the main window.
  if (!CheckTrue(expected.name + " closes" + after, Answer(box, button))) return;
  CheckTrue(expected.name + ": the main window is enabled" + after,
            WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }, kCloseTimeout));
}

void CheckSkinnedButton(const std::string& what, HWND button, const Fields& inside) {
  CheckText(what + " has its own window procedure (skin)", "1",
            FieldOf(inside, "subclassed." + std::to_string(GetDlgCtrlID(button))));
  RECT rect;
  GetWindowRect(button, &rect);
  // A point 8 pixels in from the left edge and halfway down: left 100, top 200 and bottom 224 give
  // (108, 212).
  const POINT inFace = {rect.left + 8, (rect.top + rect.bottom) / 2};
  // Under qemu the button may be read before its first paint has reached the screen.
  WaitUntil([&] { return IsPurple(ScreenPixel(inFace)); }, kCloseTimeout);
  // Read again after the wait, whose result is ignored, so that a timeout logs the colour really
  // on the screen.
  const COLORREF face = ScreenPixel(inFace);
  CheckTrue(what + " face is purple (skin)", IsPurple(face), DescribeColour(face));
}
