// End-to-end driver: prepares a game directory, starts the app in it, acts as its user would and
// checks what appears on the screen and on the disk, one LOG line per check.
//   e2e_driver SCENARIO APP.exe RECORD WORKDIR LOG [SCALE]
//   e2e_driver startup APP.exe RECORD WORKDIR LOG [SCALE]
//   e2e_driver click_to_write APP.exe RECORD WORKDIR LOG [SCALE]   (its programs: bench-editions/)
//   e2e_driver large_install APP.exe RECORD WORKDIR LOG [SCALE]
// APP.exe is a release, RECORD the release-record.json beside it: the game's names, texts and
// marker and the files the app must install are taken from there. SCALE multiplies every time
// limit, for slower emulated runs.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_scenarios.h"
#include "tests/e2e/app_process.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/click_to_write.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/input.h"
#include "tests/e2e/large_install.h"
#include "tests/e2e/patch_scenarios.h"
#include "tests/e2e/planted_dlls.h"
#include "tests/e2e/probe_link.h"
#include "tests/e2e/probe_protocol.h"
#include "tests/e2e/release_record.h"
#include "tests/e2e/scenario.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/session.h"
#include "tests/e2e/startup.h"
#include "tests/e2e/ui_checks.h"
#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {

const int kWindowTimeout = 10000;
const int kExitTimeout = 5000;
const int kFocusTimeout = 2000;
const int kSettle = 300;  // for something that must NOT happen: how long to give it

BoxExpectation MissingGameBox() {
  return {.name = "missing-game-box",
          .caption = "错误",
          .text = Release().missingFolderText,
          .icon = "information"};
}

BoxExpectation NoticeBox() {
  return {.name = "notice-box",
          .caption = Release().noticeCaption,
          .text = Release().noticeText,
          .icon = "none"};
}

const SIZE kMainWindowSize = {500, 375};  // outer, at 100 %
const DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE;
const DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                           BS_CENTER | BS_VCENTER | BS_MULTILINE;

struct ButtonExpectation {
  int id;
  const char* caption;
  RECT rect;  // client coordinates of the main window
};

// In creation order.
const ButtonExpectation kButtons[] = {
    {3, "安装汉化", {20, 229, 140, 259}},
    {1, "卸载汉化", {20, 269, 140, 299}},
    {2, "访问汉化组论坛", {20, 312, 140, 342}},
};

// The screen of every virtual desktop in the session (tests/wine/env.sh), "WIDTHxHEIGHT".
std::string ScreenSize() {
  const char* size = getenv("WINE_SCREEN_SIZE");
  return size ? size : "";
}

// Where a window of this outer size is centred on that screen.
RECT Centred(int width, int height) {
  const std::string screen = ScreenSize();
  const size_t x = screen.find('x');
  const int left = (atoi(screen.c_str()) - width) / 2;
  const int top = x == std::string::npos ? 0 : (atoi(screen.c_str() + x + 1) - height) / 2;
  return {left, top, left + width, top + height};
}

std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

int FocusedId(const Session& session) {
  return FocusedControlId(session.main, session.run.process.dwThreadId);
}

void CheckShown(const std::string& what, const std::vector<std::string>& expected) {
  std::string want, got;
  for (const std::string& name : expected) want += (want.empty() ? "" : ",") + name;
  for (const std::string& name : ShownClasses()) got += (got.empty() ? "" : ",") + name;
  CheckText(what, want, got);
}

void CheckExitZero(const AppRun& run, const std::string& how) {
  DWORD code = STILL_ACTIVE;
  if (CheckTrue("app ends after " + how, WaitForExit(run, kExitTimeout, code)))
    CheckNumber("exit code after " + how, 0, code);
}

void CloseByCommand(Session& session) {
  PostMessageA(session.main, WM_SYSCOMMAND, SC_CLOSE, 0);
  CheckExitZero(session.run, "WM_SYSCOMMAND SC_CLOSE");
}

void CheckButtons(const Session& session, const Fields& inside) {
  const std::vector<HWND> children = ChildrenInOrder(session.main);
  const size_t count = sizeof kButtons / sizeof kButtons[0];
  // Then the 取消 of long work, hidden until an operation has been at work for a moment.
  CheckNumber("child count", static_cast<long long>(count + 1),
              static_cast<long long>(children.size()));
  if (children.size() == count + 1) {
    HWND cancel = children[count];
    CheckText("last child class", "Button", ClassOf(cancel));
    CheckText("last child caption", "取消", TextOf(cancel));
    CheckTrue("last child hidden", !IsWindowVisible(cancel));
  }
  for (size_t i = 0; i < count && i < children.size(); ++i) {
    const ButtonExpectation& expected = kButtons[i];
    HWND button = children[i];
    const std::string name = "button #" + std::to_string(i + 1);
    CheckNumber(name + " control id", expected.id, GetDlgCtrlID(button));
    CheckText(name + " class", "Button", ClassOf(button));
    CheckText(name + " caption", expected.caption, TextOf(button));
    CheckText(name + " client rect", Describe(expected.rect),
              Describe(RectInClient(session.main, button)));
    CheckText(name + " style", Hex(kButtonStyle),
              Hex(static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE))));
    CheckText(name + " font", "default-gui",
              FieldOf(inside, "font." + std::to_string(GetDlgCtrlID(button))));
    CheckSkinnedButton(name, button, inside);
  }
}

// The window shows an image of the release's icon made for its size, not one scaled from another
// size. `found`: the program's images that give the icon's pixels, as the probe lists them
// ("5+8", "-" for none).
void CheckIconImage(const std::string& what, int width, const std::string& found) {
  std::vector<int> shown;
  std::istringstream list(found);
  for (std::string id; std::getline(list, id, '+');) shown.push_back(atoi(id.c_str()));
  std::string wanted;
  bool native = false;
  const std::vector<int>& widths = Release().iconWidths;
  for (int id = 1; id <= static_cast<int>(widths.size()); ++id) {
    if (widths[id - 1] != width) continue;
    wanted += (wanted.empty() ? "" : ",") + std::to_string(id);
    native = native || std::find(shown.begin(), shown.end(), id) != shown.end();
  }
  Check(native, what + " is one of the release's " + std::to_string(width) + "-pixel images",
        "one of " + (wanted.empty() ? "none" : wanted), found);
}

void CheckMainWindow(Session& session) {
  HWND main = session.main;
  CheckText("title", Release().title, TextOf(main));
  CheckText("screen size", ScreenSize(),
            std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                std::to_string(GetSystemMetrics(SM_CYSCREEN)));
  RECT rect;
  GetWindowRect(main, &rect);
  CheckText("outer rect, centred", Describe(Centred(kMainWindowSize.cx, kMainWindowSize.cy)),
            Describe(rect));
  const DWORD style = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE));
  Note("style " + Hex(style));
  // Windows gives every top-level window WS_CLIPSIBLINGS on its own.
  CheckText("style apart from WS_CLIPSIBLINGS", Hex(kMainStyle), Hex(style & ~WS_CLIPSIBLINGS));
  const DWORD extended = static_cast<DWORD>(GetWindowLongA(main, GWL_EXSTYLE));
  CheckText("extended style apart from the system's WS_EX_WINDOWEDGE", Hex(0),
            Hex(extended & ~WS_EX_WINDOWEDGE));

  CheckTrue("pictures of the main window", SaveWindowPictures(session.work, "main-window", main));
  const Fields inside = DescribeInApp(main);
  if (CheckTrue("the probe answers", !inside.empty())) {
    CheckText("window class is the program's own", "1", FieldOf(inside, "own-class"));
    CheckText("a Unicode window, whose title other programs read as it is", "1",
              FieldOf(inside, "unicode"));
    CheckText("big icon size", "32x32", FieldOf(inside, "big-icon"));
    CheckIconImage("big icon", 32, FieldOf(inside, "big-image"));
    CheckText("small icon size", "16x16", FieldOf(inside, "small-icon"));
    CheckIconImage("small icon", 16, FieldOf(inside, "small-image"));
    CheckButtons(session, inside);
  }
  CloseByCommand(session);
}

// The display scale the session runs at (tests/wine/with-dpi), 96 dots per inch when not set.
int SessionDpi() {
  const char* dpi = getenv("E2E_DPI");
  return dpi ? atoi(dpi) : 96;
}

// A length of the window at 100 %, at a display scale.
int AtScale(int length, int dpi = SessionDpi()) { return MulDiv(length, dpi, 96); }

RECT RectAtScale(const RECT& rect, int dpi = SessionDpi()) {
  return {AtScale(rect.left, dpi), AtScale(rect.top, dpi), AtScale(rect.right, dpi),
          AtScale(rect.bottom, dpi)};
}

// The window handed on to a monitor of another scale, and back: it takes the place suggested and
// lays out its buttons, their font and its icons for that scale.
void CheckScaleChange(Session& session) {
  HWND main = session.main;
  RECT before;
  GetWindowRect(main, &before);
  const UINT message = RegisterWindowMessageA(E2E_PROBE_DPI_MESSAGE);
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  for (int dpi : {144, 96}) {
    const std::string at = " at " + std::to_string(dpi) + " DPI";
    DWORD_PTR ignored;
    CheckTrue(
        "WM_DPICHANGED handled" + at,
        SendMessageTimeoutW(main, message, dpi, 0, SMTO_ABORTIFHUNG, Scaled(5000), &ignored) != 0);
    RECT outer;
    GetWindowRect(main, &outer);
    const RECT suggested = {before.left, before.top, before.left + AtScale(kMainWindowSize.cx, dpi),
                            before.top + AtScale(kMainWindowSize.cy, dpi)};
    CheckText("outer rect, the one suggested" + at, Describe(suggested), Describe(outer));
    const Fields inside = DescribeInApp(main);
    if (!CheckTrue("the probe answers" + at, !inside.empty())) return;
    const std::vector<HWND> children = ChildrenInOrder(main);
    for (size_t i = 0; i < children.size() && i < sizeof kButtons / sizeof kButtons[0]; ++i) {
      const std::string name = "button #" + std::to_string(i + 1) + at;
      const std::string id = std::to_string(GetDlgCtrlID(children[i]));
      CheckText(name + " client rect", Describe(RectAtScale(kButtons[i].rect, dpi)),
                Describe(RectInClient(main, children[i])));
      CheckText(name + " font height", std::to_string(MulDiv(font.lfHeight, dpi, 96)),
                FieldOf(inside, "font-height." + id));
    }
    const auto square = [](int side) { return std::to_string(side) + "x" + std::to_string(side); };
    CheckText("big icon size" + at, square(AtScale(32, dpi)), FieldOf(inside, "big-icon"));
    CheckText("small icon size" + at, square(AtScale(16, dpi)), FieldOf(inside, "small-icon"));
    CheckTrue("pictures" + at,
              SaveWindowPictures(session.work, "window-at-" + std::to_string(dpi), main));
  }
  CloseByCommand(session);
}

// The window laid out for the display scale: outer and client size, the buttons, their font and
// whether their captions fit on one line, the icons. At 96 DPI these are the figures above.
void CheckScaledWindow(Session& session) {
  HWND main = session.main;
  const int dpi = SessionDpi();
  HDC screen = GetDC(nullptr);
  CheckNumber("the system's scale (dots per inch)", dpi, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  RECT outer;
  GetWindowRect(main, &outer);
  const int width = AtScale(kMainWindowSize.cx), height = AtScale(kMainWindowSize.cy);
  CheckText("outer rect, centred", Describe(Centred(width, height)), Describe(outer));
  // What the frame and the title bar the system draws at this scale leave inside.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE)));
  RECT client;
  GetClientRect(main, &client);
  CheckText("client size",
            std::to_string(width - (frame.right - frame.left)) + "x" +
                std::to_string(height - (frame.bottom - frame.top)),
            std::to_string(client.right) + "x" + std::to_string(client.bottom));

  const Fields inside = DescribeInApp(main);
  if (!CheckTrue("the probe answers", !inside.empty())) return;
  const auto square = [](int side) { return std::to_string(side) + "x" + std::to_string(side); };
  CheckText("big icon size", square(GetSystemMetrics(SM_CXICON)), FieldOf(inside, "big-icon"));
  CheckText("small icon size", square(GetSystemMetrics(SM_CXSMICON)),
            FieldOf(inside, "small-icon"));
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  const long guiFont = font.lfHeight;
  const std::vector<HWND> children = ChildrenInOrder(main);
  for (size_t i = 0; i < children.size() && i < sizeof kButtons / sizeof kButtons[0]; ++i) {
    const std::string name = "button #" + std::to_string(i + 1);
    const std::string id = std::to_string(GetDlgCtrlID(children[i]));
    const RECT rect = RectAtScale(kButtons[i].rect);
    CheckText(name + " client rect", Describe(rect), Describe(RectInClient(main, children[i])));
    CheckText(name + " font is the GUI font", "default-gui", FieldOf(inside, "font." + id));
    CheckText(name + " font height, the system's GUI font at this scale", std::to_string(guiFont),
              FieldOf(inside, "font-height." + id));
    // The skin draws the caption inside a margin of 6 × 3 at 100 %.
    const std::string size = FieldOf(inside, "caption-size." + id);
    const int captionWidth = atoi(size.c_str());
    const int captionHeight = atoi(size.c_str() + size.find('x') + 1);
    const int roomWidth = rect.right - rect.left - 2 * AtScale(6);
    const int roomHeight = rect.bottom - rect.top - 2 * AtScale(3);
    Check(captionWidth > 0 && captionWidth <= roomWidth && captionHeight <= roomHeight,
          name + " caption fits on one line, uncut",
          "at most " + std::to_string(roomWidth) + "x" + std::to_string(roomHeight), size);
  }
  CheckTrue("pictures of the scaled window", SaveWindowPictures(session.work, "main-window", main));
  CloseByCommand(session);
}

struct KeyStep {
  const char* name;
  std::vector<WORD> keys;
  int focusAfter;  // control id
};

// Ends on id 3, so that the focus to come back after reactivation is not the initial one.
const KeyStep kKeySteps[] = {
    {"Tab", {VK_TAB}, 2},
    {"Tab", {VK_TAB}, 3},
    {"Tab", {VK_TAB}, 1},
    {"Shift+Tab", {VK_SHIFT, VK_TAB}, 3},
    {"Shift+Tab", {VK_SHIFT, VK_TAB}, 2},
    {"Shift+Tab", {VK_SHIFT, VK_TAB}, 1},
    {"Enter", {VK_RETURN}, 1},
    {"F1", {VK_F1}, 1},
    {"Shift+Escape", {VK_SHIFT, VK_ESCAPE}, 1},
    {"Shift+Tab", {VK_SHIFT, VK_TAB}, 3},
};

LRESULT CALLBACK DriverWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window of the driver's own, to take the activation away from the app.
HWND CreateDriverWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DriverWindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "E2EDriverWindow";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "e2e driver",
                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

void CheckReactivation(Session& session, int focusId) {
  HWND driver = CreateDriverWindow();
  CheckTrue("another window takes the foreground", BringToFront(driver));
  CheckTrue("the main window is no longer active", GetForegroundWindow() != session.main);
  CheckTrue("the main window is in the foreground again", BringToFront(session.main));
  WaitUntil([&] { return FocusedId(session) == focusId; }, kFocusTimeout);
  CheckNumber("focus after reactivation", focusId, FocusedId(session));
  DestroyWindow(driver);
}

void CheckKeyboard(Session& session) {
  WaitUntil([&] { return FocusedId(session) != 0; }, kFocusTimeout);
  CheckNumber("focus right after showing", 1, FocusedId(session));
  CheckTrue("the main window is in the foreground", BringToFront(session.main));
  const size_t shownBefore = ShownClasses().size();
  for (const KeyStep& step : kKeySteps) {
    const int before = FocusedId(session);
    PressKeys(step.keys);
    if (step.focusAfter != before)
      WaitUntil([&] { return FocusedId(session) == step.focusAfter; }, kFocusTimeout);
    else
      PumpMessagesFor(Scaled(kSettle));
    const int focus = FocusedId(session);
    const bool unchanged = IsRunning(session.run) && IsWindowVisible(session.main) &&
                           ShownClasses().size() == shownBefore;
    const std::string state = "focus on id " + std::to_string(focus) +
                              (unchanged ? ", window open, nothing new shown" : ", window gone");
    Check(focus == step.focusAfter && unchanged,
          std::string(step.name) + " from id " + std::to_string(before),
          "focus on id " + std::to_string(step.focusAfter) + ", window open, nothing new shown",
          state);
  }
  CheckReactivation(session, kKeySteps[sizeof kKeySteps / sizeof kKeySteps[0] - 1].focusAfter);
  PressKeys({VK_ESCAPE});
  CheckExitZero(session.run, "Escape from a focused button");
}

// The close box is found by asking the window itself what is where on its caption.
bool FindCloseBox(HWND main, POINT& at) {
  RECT rect;
  GetWindowRect(main, &rect);
  const int y = rect.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  int right = -1;
  for (int x = rect.right - 1; x > rect.right - 80; --x) {
    DWORD_PTR hit = HTNOWHERE;
    SendMessageTimeoutA(main, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, Scaled(1000),
                        &hit);
    if (hit == HTCLOSE && right < 0) right = x;
    if (hit != HTCLOSE && right >= 0) {
      at = {(x + 1 + right) / 2, y};
      return true;
    }
  }
  return false;
}

void CloseByClick(Session& session) {
  POINT closeBox;
  if (!CheckTrue("close box found on the caption", FindCloseBox(session.main, closeBox))) return;
  CheckTrue("the main window is in the foreground", BringToFront(session.main));
  CheckTrue("mouse click sent", ClickAt(closeBox));
  CheckExitZero(session.run, "a click on the close box");
}

void CloseByAltF4(Session& session) {
  CheckTrue("the main window is in the foreground", BringToFront(session.main));
  PressKeys({VK_MENU, VK_F4});
  CheckExitZero(session.run, "Alt+F4");
}

// The marker of this game's product, which any other release must take for no marker at all.
const char kProductMarker[] = "extrans.dll";

// The scenarios of the main window as it shows and closes; those of its buttons are in
// tests/e2e/patch_scenarios.cpp.
const std::vector<Scenario>& WindowScenarios() {
  static const std::vector<Scenario> scenarios = {
      {.name = "outside", .besideApp = Entry::None},
      {.name = "outside_cwd_game",
       .besideApp = Entry::None,
       .startElsewhere = true,
       .elsewhereHasMarker = true},
      {.name = "marker_directory", .besideApp = Entry::Directory},
      // Only another release runs it: the product would rightly take the folder for its game's.
      {.name = "extrans_only", .besideAppName = kProductMarker},
      {.name = "inside",
       .besideAppName = Upper(Release().marker),
       .startElsewhere = true,
       .withMainWindow = CheckMainWindow},
      {.name = "keyboard", .withMainWindow = CheckKeyboard},
      {.name = "close_box", .withMainWindow = CloseByClick},
      {.name = "alt_f4", .withMainWindow = CloseByAltF4},
      {.name = "scale", .withMainWindow = CheckScaledWindow},
      {.name = "scale_change", .withMainWindow = CheckScaleChange},
  };
  return scenarios;
}

const Scenario* FindScenario(const std::string& name) {
  for (const Scenario& scenario : WindowScenarios())
    if (name == scenario.name) return &scenario;
  for (const Scenario& scenario : ButtonScenarios())
    if (name == scenario.name) return &scenario;
  return nullptr;
}

// ctest runs only the scenarios tests/e2e/scenarios.txt lists, and e2e_scenarios.h holds the same
// names: a scenario of the tables missing there would never run, so every run checks that both
// hold the same names, each once.
void CheckScenariosListed() {
  std::vector<std::string> known, listed(std::begin(kListedScenarios), std::end(kListedScenarios));
  std::string faults;
  const auto fault = [&](const std::string& text) {
    faults += (faults.empty() ? "" : "; ") + text;
  };
  const auto add = [&](const Scenario& scenario) {
    known.push_back(scenario.name);
    if (scenario.withMainWindow && !scenario.steps.empty())
      fault(std::string("both checks of its own and steps: ") + scenario.name);
  };
  for (const Scenario& scenario : WindowScenarios()) add(scenario);
  for (const Scenario& scenario : ButtonScenarios()) add(scenario);
  std::sort(known.begin(), known.end());
  std::sort(listed.begin(), listed.end());
  for (size_t i = 1; i < known.size(); ++i)
    if (known[i] == known[i - 1]) fault("twice in the driver: " + known[i]);
  std::vector<std::string> unlisted, unknown;
  std::set_difference(known.begin(), known.end(), listed.begin(), listed.end(),
                      std::back_inserter(unlisted));
  std::set_difference(listed.begin(), listed.end(), known.begin(), known.end(),
                      std::back_inserter(unknown));
  for (const std::string& name : unlisted) fault("not listed: " + name);
  for (const std::string& name : unknown) fault("listed, unknown to the driver: " + name);
  CheckText("the driver's scenarios are those tests/e2e/scenarios.txt lists", "", faults);
}

std::string FileNameOf(const std::string& path) {
  return path.substr(path.find_last_of("\\/") + 1);
}

// `directory` with nested folders below it, until its path is `length` UTF-16 characters long.
std::string Deepened(std::string directory, size_t length) {
  const std::string level = "\\" + std::string(44, 'd') + "〜深";
  const size_t levelLength = Wide(level).size();
  while (Wide(directory).size() + levelLength < length) directory += level;
  const size_t rest = length - Wide(directory).size();
  return rest > 1 ? directory + "\\" + std::string(rest - 1, 'e') : directory;
}

std::string BesideAppName(const Scenario& scenario) {
  return scenario.besideAppName.empty() ? Release().marker : scenario.besideAppName;
}

const wchar_t kCompatDataVariable[] = L"STEAM_COMPAT_DATA_PATH";

// The driver's value of the variable, "(unset)" where it has none.
std::string CompatDataPath() {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(kCompatDataVariable, value, 1024);
  return length == 0 || length >= 1024 ? "(unset)" : Utf8(std::wstring(value, length));
}

// A Steam library's manifest of a game, as Steam writes one.
std::string SteamManifest(const std::string& appId, const std::string& installDir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"Universe\"\t\t\"1\"\n" +
         "\t\"name\"\t\t\"" + installDir + "\"\n\t\"StateFlags\"\t\t\"4\"\n" +
         "\t\"installdir\"\t\t\"" + installDir + "\"\n\t\"UserConfig\"\n\t{\n" +
         "\t\t\"language\"\t\t\"schinese\"\n\t}\n}\n";
}

// The manifests in the steamapps folder two levels above the game directory: the game's, and
// another game's of the library.
bool WriteSteamManifests(const Scenario& scenario, const std::string& game) {
  const std::string common = game.substr(0, game.find_last_of('\\'));
  const std::string steamApps = common.substr(0, common.find_last_of('\\'));
  const std::string manifest = steamApps + "\\appmanifest_";
  return WriteBytes(manifest + scenario.steamAppId + ".acf",
                    SteamManifest(scenario.steamAppId, Upper(FileNameOf(game)))) &&
         WriteBytes(manifest + "228980.acf", SteamManifest("228980", "Steamworks Shared"));
}

bool PrepareDirectories(const Scenario& scenario, const std::string& app, Session& session,
                        std::string& exe, std::string& start) {
  const std::string elsewhere = session.work + "\\elsewhere";
  const std::string game = scenario.gameDirectory ? scenario.gameDirectory : "game";
  session.game = game.find(':') != std::string::npos ? game : session.work + "\\" + game;
  if (scenario.gameDirectoryLength)
    session.game = Deepened(session.game, scenario.gameDirectoryLength);
  exe = session.game + "\\" + (scenario.programName ? scenario.programName : FileNameOf(app));
  session.program = exe;
  start = scenario.startElsewhere ? elsewhere : session.game;
  bool ready = MakeDirectory(session.game) && MakeDirectory(elsewhere) && CopyFileTo(app, exe);
  const std::string beside = session.game + "\\" + BesideAppName(scenario);
  if (scenario.besideApp == Entry::File) ready = ready && MakeEmptyFile(beside);
  if (scenario.besideApp == Entry::Directory) ready = ready && MakeDirectory(beside);
  if (scenario.elsewhereHasMarker)
    ready = ready && MakeEmptyFile(elsewhere + "\\" + Release().marker);
  if (scenario.plantsDlls) ready = ready && PlantDlls(session.game);
  if (scenario.steamAppId) ready = ready && WriteSteamManifests(scenario, session.game);
  return ready;
}

// The first box, before the main window was ever shown: it exists, hidden, meanwhile.
HWND CheckFirstBox(const Session& session, const BoxExpectation& expected) {
  const DWORD process = session.run.process.dwProcessId;
  HWND box = WaitForBox(process, expected.name);
  if (!box) return nullptr;
  HWND main = FindMainWindow(process);
  if (CheckTrue(expected.name + ": the main window exists meanwhile", main))
    CheckTrue(expected.name + ": the main window is hidden", !IsWindowVisible(main));
  CheckBoxLooks(box, expected, main, session.work);
  return box;
}

// The main window shown once the first box is answered, with no box over it.
bool ReachMainWindow(Session& session) {
  const DWORD process = session.run.process.dwProcessId;
  const auto mainShown = [&] {
    session.main = FindMainWindow(process);
    return session.main && IsWindowVisible(session.main);
  };
  if (!CheckTrue("the main window appears after the box", WaitUntil(mainShown, kWindowTimeout)))
    return false;
  const std::string mainClass = ClassOf(session.main);
  // The probe notes a window's showing just after it has become visible.
  WaitUntil([] { return ShownClasses().size() >= 2; }, kFocusTimeout);
  CheckShown("shown windows: the box, then the main window", {"#32770", mainClass});
  const std::vector<Fields> shown = ShownEvents();
  if (shown.size() >= 2) {
    CheckText("when the box was shown, the main window was hidden", "0",
              FieldOf(shown[0], "main-visible"));
    CheckText("when the box was shown, the main window was disabled", "0",
              FieldOf(shown[0], "main-enabled"));
    CheckText("when the main window was shown, no box was open", "0",
              FieldOf(shown[1], "boxes-visible"));
  }
  return CheckTrue("the main window is enabled", IsWindowEnabled(session.main) != FALSE);
}

// Starts the app with the probe, as the `starts`th run of the scenario.
bool StartWithProbe(Session& session, const std::string& exe, const std::string& start) {
  const std::string run = ++session.starts == 1 ? "" : "-" + std::to_string(session.starts);
  UseProbeFile(session.work + "\\probe" + run + ".txt");
  // Under load, Wine now and then refuses to hook a thread that has not run yet: the app is ended
  // and started afresh, a few times at most.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt)
    started = StartApp(exe, start, OwnDirectory() + "\\e2e_probe.dll", session.run, "",
                       session.startedAs);
  return CheckTrue(std::string("app started with the probe") + (run.empty() ? "" : " again"),
                   started);
}

// After the app ended half-way, the player starts it again from the game directory.
bool StartAgain(Session& session) {
  EndApp(session.run);
  session.boxesExpected = 0;
  if (!StartWithProbe(session, session.program, session.game)) return false;
  HWND box = CheckFirstBox(session, NoticeBox());
  return box && CheckTrue("the box closes after OK", AnswerOk(box)) && ReachMainWindow(session);
}

void ContinueInMainWindow(const Scenario& scenario, Session& session) {
  if (!ReachMainWindow(session)) return;
  const std::string mainClass = ClassOf(session.main);
  if (scenario.withMainWindow) {
    scenario.withMainWindow(session);
  } else {
    RunSteps(scenario.steps, session, StartAgain);
    if (scenario.plantsDlls) CheckNoPlantedDllLoaded(session.game, session.main);
    CloseByCommand(session);
  }
  std::vector<std::string> shownInRun = {"#32770", mainClass};
  shownInRun.insert(shownInRun.end(), session.boxesExpected, "#32770");
  CheckShown("shown windows over the whole run", shownInRun);
}

// The ANSI code page of the locale run-scenario runs the scenario under.
long long ExpectedCodePage() {
  const char* codePage = getenv("E2E_CODE_PAGE");
  return codePage ? atoll(codePage) : 936;
}

void RunScenario(const Scenario& scenario, const std::string& app, const std::string& work) {
  CheckNumber("ANSI code page of the locale", ExpectedCodePage(), GetACP());
  Session session = {{}, nullptr, work, "", "", 0, 0, scenario.startedAs};
  std::string exe, start;
  if (!CheckTrue("game directory prepared", PrepareDirectories(scenario, app, session, exe, start)))
    return;
  Note("app " + exe + ", current directory " + start);
  // The app inherits the driver's environment.
  SetEnvironmentVariableW(kCompatDataVariable, scenario.steamCompatDataPath
                                                   ? Wide(scenario.steamCompatDataPath).c_str()
                                                   : nullptr);
  CheckText("STEAM_COMPAT_DATA_PATH as the app finds it",
            scenario.steamCompatDataPath ? scenario.steamCompatDataPath : "(unset)",
            CompatDataPath());
  if (!StartWithProbe(session, exe, start)) return;

  const bool recognised = scenario.withMainWindow || !scenario.steps.empty();
  // A folder the app must refuse holds no file named as the release's marker.
  if (!recognised && scenario.besideApp == Entry::File)
    CheckTrue(BesideAppName(scenario) + " beside the app is not the release's marker",
              Lower(BesideAppName(scenario)) != Lower(Release().marker));
  HWND box = CheckFirstBox(session, recognised ? NoticeBox() : MissingGameBox());
  if (box && CheckTrue("the box closes after OK", AnswerOk(box))) {
    if (recognised) {
      ContinueInMainWindow(scenario, session);
    } else {
      CheckExitZero(session.run, "OK");
      CheckShown("shown windows: the one box and never the main window", {"#32770"});
    }
  }
  EndApp(session.run);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || !OpenCheckLog(argv[5])) return 2;
  const std::string name = argv[1], app = argv[2], record = argv[3], work = argv[4];
  SetTimeScale(argc > 6 ? atoi(argv[6]) : 1);
  if (!LoadReleaseRecord(record)) return FinishCheckLog();
  CheckScenariosListed();
  if (name == "startup") {
    MeasureStartup(app, work);
    return FinishCheckLog();
  }
  if (name == "click_to_write") {
    MeasureClickToWrite(OwnDirectory() + "\\bench-editions", work);
    return FinishCheckLog();
  }
  if (name == "large_install") {
    MeasureLargeInstall(app, work);
    return FinishCheckLog();
  }
  const Scenario* scenario = FindScenario(name);
  if (CheckTrue("scenario " + name + " exists", scenario)) RunScenario(*scenario, app, work);
  return FinishCheckLog();
}
