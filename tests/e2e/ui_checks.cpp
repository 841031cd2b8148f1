#include "tests/e2e/ui_checks.h"

#include <vector>

#include "tests/e2e/check_log.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/windows_query.h"

namespace {
const int kBoxTimeout = 10000;  // from the process start or the click that opens it
const int kCloseTimeout = 5000;

bool IsPurple(COLORREF colour) {
  return GetRValue(colour) >= GetGValue(colour) + 20 && GetBValue(colour) >= GetGValue(colour) + 20;
}

// One LOG line per box text: line breaks shown as \n.
std::string OnOneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return line;
}
}  // namespace

HWND WaitForBox(DWORD processId, const std::string& name) {
  HWND box = nullptr;
  CheckTrue(name + " appears",
            WaitUntil([&] { return (box = FindVisibleBox(processId)) != nullptr; }, kBoxTimeout));
  return box;
}

void CheckBoxLooks(HWND box, const BoxExpectation& expected, HWND main,
                   const std::string& directory) {
  const std::string name = expected.name;
  CheckText(name + " caption", expected.caption, TextOf(box));
  const std::string text = BoxText(box);
  Check(expected.text == text, name + " text", "\"" + OnOneLine(expected.text) + "\"",
        "\"" + OnOneLine(text) + "\"");
  const std::vector<HWND> buttons = VisibleButtons(box);
  CheckNumber(name + " button count", 1, static_cast<long long>(buttons.size()));
  if (!buttons.empty()) CheckNumber(name + " button is OK", IDOK, GetDlgCtrlID(buttons[0]));
  CheckTrue(name + " has no owner", GetWindow(box, GW_OWNER) == nullptr);
  CheckTrue(name + " is not system-modal (not topmost)",
            !(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST));
  if (main) CheckTrue(name + ": the main window is disabled (task-modal)", !IsWindowEnabled(main));

  CheckTrue(name + " pictures", SaveWindowPictures(directory, name, box));
  const Fields inside = DescribeInApp(box);
  if (!CheckTrue(name + ": the probe answers", !inside.empty())) return;
  CheckText(name + " icon", expected.icon, FieldOf(inside, "icon.1088"));
  if (std::string(expected.icon) != "none")
    CheckTrue(name + " icon control visible", IsWindowVisible(GetDlgItem(box, 1088)) != FALSE);
  if (!buttons.empty()) CheckSkinnedButton(name + " OK button", buttons[0], inside);
}

bool AnswerOk(HWND box) {
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kCloseTimeout);
}

void AnswerOkAndCheckEnabled(HWND box, const BoxExpectation& expected, HWND main) {
  if (!CheckTrue(expected.name + " closes after OK", AnswerOk(box))) return;
  CheckTrue(expected.name + ": the main window is enabled after OK",
            WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }, kCloseTimeout));
}

void CheckSkinnedButton(const std::string& what, HWND button, const Fields& inside) {
  CheckText(what + " has its own window procedure (skin)", "1",
            FieldOf(inside, "subclassed." + std::to_string(GetDlgCtrlID(button))));
  RECT rect;
  GetWindowRect(button, &rect);
  const POINT inFace = {rect.left + 8, (rect.top + rect.bottom) / 2};
  // Under qemu the button may be read before its first paint has reached the screen.
  WaitUntil([&] { return IsPurple(ScreenPixel(inFace)); }, kCloseTimeout);
  const COLORREF face = ScreenPixel(inFace);
  CheckTrue(what + " face is purple (skin)", IsPurple(face), DescribeColour(face));
}
