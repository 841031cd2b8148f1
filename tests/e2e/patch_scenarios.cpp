#include "tests/e2e/patch_scenarios.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "forum_address.h"
#include "tests/e2e/browser_stand_in.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/input.h"
#include "tests/e2e/probe_link.h"
#include "tests/e2e/ui_checks.h"
#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {

const char kArchive[] = "patch.xp3";
const char kExecutable[] = "Tarnwick.exe";
const int kHandledTimeout = 10000;  // from OK to the handler's return
const int kAtOnce = 2000;           // a press that shows nothing is handled within this
const int kHeldTimeout = 10000;     // for the holding process to open its file
const int kFocusTimeout = 2000;
const int kBrowserTimeout = 10000;  // for the browser to get the address
const int kSettle = 300;            // for something that must NOT appear: how long to give it
const int kHoldSeconds = 300;       // the holder ends itself after this, should the driver not
const unsigned long long kSlack = 64 * 1024;  // a file system's own use of a drive's space

const char kInUse[] = "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
const char kReadOnlyOrProtected[] =
    "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program Files）中，"
    "请右键点击本程序，选择“以管理员身份运行”。";
const char kDiskFull[] = "磁盘空间不足。请清理出足够的空间，然后再试一次。";

struct Failure {
  const char* file;
  DWORD error;  // the system's error code, whose description the box gives as the reason
  const char* remedy;
};

// The system's own description of an error, in the language of the scenario's locale.
std::string SystemReason(DWORD error) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
    --length;
  return Utf8(std::wstring(text, length));
}

std::string Report(const char* head, std::initializer_list<Failure> failures) {
  std::string text = head;
  for (const Failure& failure : failures)
    text += std::string("\n\n") + failure.file + "\n原因：" + SystemReason(failure.error) + "\n" +
            failure.remedy;
  return text;
}

BoxExpectation InstallFailed(std::initializer_list<Failure> failures) {
  return {"install-failed-box",
          "安装失败",
          Report("汉化没有安装完整，以下文件未能写入：", failures),
          "error",
          {IDRETRY, IDCANCEL}};
}

BoxExpectation RemovalFailed(Failure failure) {
  return {"removal-failed-box",
          "卸载失败",
          Report("汉化没有卸载，以下文件未能删除：", {failure}),
          "error",
          {IDRETRY, IDCANCEL}};
}

const BoxExpectation kInstalled = {"installed-box", "成功啦", "汉化安装成功", "none"};
const BoxExpectation kRemoved = {"removed-box", "成功", "汉化卸载成功，感谢使用！", "information"};
const BoxExpectation kNotInstalled = {"not-installed-box", "错误", "您还没有安装汉化",
                                      "information"};
const BoxExpectation kNoBox = {"", nullptr, "", nullptr};

// A button by its control id, or the Space key on whichever button has the focus.
enum class Press { Remove = 1, Forum = 2, Install = 3, Space = 0 };

// What the driver does, or makes sure of, before the press.
enum class Do {
  PutOldFile,                   // `name`, `size` bytes unlike the payloads
  PutLongerOldFile,             // `name`, `size` bytes longer than its payload, unlike it
  MakeReadOnly,                 // `name`
  MakeDirectory,                // `name`
  Clear,                        // `name`, file or directory
  PutOtherFile,                 // `name`, `size` bytes: a file the program has no business with
  HoldOpen,                     // `name`, by another process without sharing (see Step)
  ExpectWriteRefused,           // the system itself refuses to write `name`: no root override
  ExpectRoomForExecutableOnly,  // the drive has room for Tarnwick.exe but not for patch.xp3
  ExpectBackslashTrailByte,     // the program's path has a character whose trail byte is '\'
  ExpectFocus,                  // control `size` has the focus
  StandInBrowser,               // the browser is our stand-in, which notes what it opens
};

struct Before {
  Do what;
  const char* name;
  size_t size;
};

// What a step leaves at a file's place.
enum class Is { Absent, Payload, Old, OldReadOnly, Directory };

// How the player answers the box a press brings up.
enum class Reply { Ok, Cancel, RetryOnceLetGo };

struct Step {
  std::string what;
  std::vector<Before> before;
  Press press;
  BoxExpectation box;  // kNoBox: nothing may appear
  Is archive, executable;
  Reply reply = Reply::Ok;
  // RetryOnceLetGo: the holders end, as a player closes the game, Retry is pressed and this box
  // follows.
  BoxExpectation afterRetry = kNoBox;
  // When the holders let go: this many milliseconds after the press, as a virus scanner does; -1:
  // when the step ends.
  int letGoAfterPress = -1;
  // Further entries of the game directory and what the step leaves there.
  std::vector<std::pair<std::string, Is>> alsoLeft = {};
};

}  // namespace

struct PatchScenario {
  const char* name;
  const char* gameDirectory;
  const char* programName;
  std::vector<Step> steps;
  size_t gameDirectoryLength = 0;
  bool plantsDlls = false;
};

namespace {

const size_t kShort = 200 * 1024;
// How long a virus scanner holds a file it scans, well within the program's retries (about 2 s).
const int kScannerHold = 500;
const size_t kMore = 1024 * 1024;

std::vector<Step> ReadOnlySteps(bool systemRefusesWrites) {
  std::vector<Before> before = {{Do::PutOldFile, kArchive, kShort},
                                {Do::MakeReadOnly, kArchive, 0}};
  if (systemRefusesWrites) before.push_back({Do::ExpectWriteRefused, kArchive, 0});
  return {{"install over a read-only patch.xp3", before, Press::Install,
           InstallFailed({{kArchive, ERROR_ACCESS_DENIED, kReadOnlyOrProtected}}), Is::OldReadOnly,
           Is::Payload, Reply::Cancel},
          {"remove a read-only patch.xp3",
           {},
           Press::Remove,
           RemovalFailed({kArchive, ERROR_ACCESS_DENIED, kReadOnlyOrProtected}),
           Is::OldReadOnly,
           Is::Payload,
           Reply::Cancel}};
}

// Installing and removing in a game directory whose path is out of the ordinary.
std::vector<Step> InstallAndRemove(const std::string& where, std::vector<Before> before = {}) {
  return {{"install " + where, before, Press::Install, kInstalled, Is::Payload, Is::Payload},
          {"remove there", {}, Press::Remove, kRemoved, Is::Absent, Is::Payload}};
}

// Where the program's path has a character whose trail byte in code page 936 is '\', which a
// byte-wise search for the last separator would take for one.
std::vector<Step> BackslashTrailByteSteps() {
  return InstallAndRemove("beside a program whose path has 淺 (9C 5C in code page 936)",
                          {{Do::ExpectBackslashTrailByte, nullptr, 0}});
}

// A game directory as deep as Windows can still start a program from: with the program's short
// name its path just fits in MAX_PATH (260 characters with the terminator), and the full paths of
// the files it writes are longer.
const size_t kDeepDirectoryLength = 252;
const char kShortProgramName[] = "补丁.exe";

const Step kForumClick = {
    "a click on the forum button", {}, Press::Forum, kNoBox, Is::Absent, Is::Absent};
const Step kFirstForumClick = {"a first click on the forum button",
                               {{Do::StandInBrowser, nullptr, 0}},
                               Press::Forum,
                               kNoBox,
                               Is::Absent,
                               Is::Absent};

const PatchScenario kPatchScenarios[] = {
    {"install_over_longer",
     nullptr,
     nullptr,
     {{"install over old files longer than the payloads",
       {{Do::PutLongerOldFile, kArchive, kMore}, {Do::PutLongerOldFile, kExecutable, kMore}},
       Press::Install,
       kInstalled,
       Is::Payload,
       Is::Payload},
      {"install again", {}, Press::Install, kInstalled, Is::Payload, Is::Payload}}},
    {"read_only", nullptr, nullptr, ReadOnlySteps(false)},
    {"read_only_no_dac_override", nullptr, nullptr, ReadOnlySteps(true)},
    {"held_open",
     nullptr,
     nullptr,
     {{"install while the game holds Tarnwick.exe; Retry once it has let go",
       {{Do::PutOldFile, kExecutable, kShort}, {Do::HoldOpen, kExecutable, 0}},
       Press::Install,
       InstallFailed({{kExecutable, ERROR_SHARING_VIOLATION, kInUse}}),
       Is::Payload,
       Is::Payload,
       Reply::RetryOnceLetGo,
       kInstalled},
      {"install while the game holds Tarnwick.exe; Cancel",
       {{Do::PutOldFile, kExecutable, kShort}, {Do::HoldOpen, kExecutable, 0}},
       Press::Install,
       InstallFailed({{kExecutable, ERROR_SHARING_VIOLATION, kInUse}}),
       Is::Payload,
       Is::Old,
       Reply::Cancel},
      {"remove while the game holds patch.xp3; Retry once it has let go",
       {{Do::HoldOpen, kArchive, 0}},
       Press::Remove,
       RemovalFailed({kArchive, ERROR_SHARING_VIOLATION, kInUse}),
       Is::Absent,
       Is::Old,
       Reply::RetryOnceLetGo,
       kRemoved}}},
    {"virus_scanner",
     nullptr,
     nullptr,
     {{"install while a scanner holds Tarnwick.exe for half a second",
       {{Do::PutOldFile, kExecutable, kShort}, {Do::HoldOpen, kExecutable, 0}},
       Press::Install,
       kInstalled,
       Is::Payload,
       Is::Payload,
       Reply::Ok,
       kNoBox,
       kScannerHold},
      {"remove while a scanner holds patch.xp3 for half a second",
       {{Do::HoldOpen, kArchive, 0}},
       Press::Remove,
       kRemoved,
       Is::Absent,
       Is::Payload,
       Reply::Ok,
       kNoBox,
       kScannerHold}}},
    {"stale_temporaries",
     nullptr,
     nullptr,
     {{"install beside what an interrupted run left, and others' files",
       {{Do::PutOtherFile, "patch.xp3.installing", kShort},
        {Do::MakeReadOnly, "patch.xp3.installing", 0},
        {Do::MakeDirectory, "Tarnwick.exe.installing", 0},
        {Do::PutOtherFile, "patch.xp3.0badf00d.installing", kShort},
        {Do::PutOtherFile, "patch.xp3.bak", kShort},
        {Do::PutOtherFile, "notes.installing", kShort}},
       Press::Install,
       kInstalled,
       Is::Payload,
       Is::Payload,
       Reply::Ok,
       kNoBox,
       -1,
       {{"patch.xp3.installing", Is::OldReadOnly},
        {"Tarnwick.exe.installing", Is::Directory},
        {"patch.xp3.0badf00d.installing", Is::Absent},
        {"patch.xp3.bak", Is::Old},
        {"notes.installing", Is::Old}}}}},
    {"directory_target",
     nullptr,
     nullptr,
     {{"install where a directory is named Tarnwick.exe",
       {{Do::MakeDirectory, kExecutable, 0}},
       Press::Install,
       InstallFailed({{kExecutable, ERROR_ACCESS_DENIED, kReadOnlyOrProtected}}),
       Is::Payload,
       Is::Directory,
       Reply::Cancel}}},
    {"full_disk",
     "T:\\game",
     nullptr,
     {{"install on a drive without room for patch.xp3",
       {{Do::PutOldFile, kArchive, kShort}, {Do::ExpectRoomForExecutableOnly, nullptr, 0}},
       Press::Install,
       InstallFailed({{kArchive, ERROR_DISK_FULL, kDiskFull}}),
       Is::Old,
       Is::Payload,
       Reply::Cancel}}},
    {"remove",
     nullptr,
     nullptr,
     {{"remove when nothing is installed",
       {{Do::PutOldFile, kExecutable, kShort}},
       Press::Remove,
       kNotInstalled,
       Is::Absent,
       Is::Old},
      {"remove when patch.xp3 is a directory",
       {{Do::MakeDirectory, kArchive, 0}},
       Press::Remove,
       kNotInstalled,
       Is::Directory,
       Is::Old},
      {"remove an upper-case PATCH.XP3",
       {{Do::Clear, kArchive, 0}, {Do::PutOldFile, "PATCH.XP3", kShort}},
       Press::Remove,
       kRemoved,
       Is::Absent,
       Is::Old},
      {"install", {}, Press::Install, kInstalled, Is::Payload, Is::Payload},
      {"remove what was installed", {}, Press::Remove, kRemoved, Is::Absent, Is::Payload},
      {"remove once more", {}, Press::Remove, kNotInstalled, Is::Absent, Is::Payload}}},
    {"forum",
     nullptr,
     nullptr,
     {kFirstForumClick,
      kForumClick,
      kForumClick,
      {"install after the forum", {}, Press::Install, kInstalled, Is::Payload, Is::Payload}}},
    {"gbk_directory", "Brindlemoor淺汉化", nullptr, BackslashTrailByteSteps()},
    {"gbk_program_name", nullptr, "Brindlemoor淺Patch.exe", BackslashTrailByteSteps()},
    {"japanese_directory", "ブリンドル〜ヴェロラン♪", nullptr,
     InstallAndRemove("in a folder named with 〜 and ♪, outside code page 936")},
    {"korean_directory", "게임", nullptr, InstallAndRemove("in a folder with a Korean name")},
    {"long_path", nullptr, kShortProgramName,
     InstallAndRemove("where the files' full paths are longer than 260 characters"),
     kDeepDirectoryLength},
    {"planted_dlls",
     nullptr,
     nullptr,
     {{"install beside DLLs named as system ones",
       {},
       Press::Install,
       kInstalled,
       Is::Payload,
       Is::Payload},
      {"remove there", {}, Press::Remove, kRemoved, Is::Absent, Is::Payload},
      {"the forum",
       {{Do::StandInBrowser, nullptr, 0}},
       Press::Forum,
       kNoBox,
       Is::Absent,
       Is::Payload}},
     0,
     true},
    {"space_first",
     nullptr,
     nullptr,
     {{"Space right after start",
       {{Do::ExpectFocus, nullptr, 1}},
       Press::Space,
       kNotInstalled,
       Is::Absent,
       Is::Absent}}},
};

// The game directory during a scenario: what the payloads and the old files hold, and the
// processes holding files open.
struct Game {
  std::string directory;
  std::string archivePayload, executablePayload;
  std::map<std::string, std::string> old;  // by lower-case name
  std::vector<AppRun> holders;
};

void Prepare(Game& game, const Session& session, const Before& before) {
  const std::string name = before.name ? before.name : "";
  const std::string path = game.directory + "\\" + name;
  const std::string& payload = name == kArchive ? game.archivePayload : game.executablePayload;
  switch (before.what) {
    case Do::PutOldFile:
    case Do::PutOtherFile:
    case Do::PutLongerOldFile: {
      const size_t size =
          before.what == Do::PutOldFile ? before.size : payload.size() + before.size;
      const std::string bytes = OtherBytes(name, size);
      game.old[Lower(name)] = bytes;
      CheckTrue("an old " + name + " of " + std::to_string(bytes.size()) + " bytes",
                RemoveEntry(path) && WriteBytes(path, bytes));
      break;
    }
    case Do::MakeReadOnly:
      CheckTrue(name + " made read-only", MakeReadOnly(path));
      break;
    case Do::MakeDirectory:
      CheckTrue("a directory named " + name, RemoveEntry(path) && MakeDirectory(path));
      break;
    case Do::Clear:
      CheckTrue(name + " cleared away", RemoveEntry(path));
      break;
    case Do::HoldOpen: {
      AppRun holder;
      const bool started = StartApp(OwnDirectory() + "\\hold_file.exe", game.directory, "", holder,
                                    "\"" + path + "\" " + std::to_string(kHoldSeconds));
      if (started) game.holders.push_back(holder);
      CheckTrue(name + " held open without sharing by another process",
                started && WaitUntil([&] { return IsHeldWithoutSharing(path); }, kHeldTimeout));
      break;
    }
    case Do::ExpectWriteRefused:
      CheckTrue("the system itself refuses to write the read-only " + name +
                    " (no root override of file permissions)",
                IsWriteRefused(path));
      break;
    case Do::ExpectRoomForExecutableOnly: {
      const unsigned long long free = FreeSpace(game.directory);
      Check(free >= game.executablePayload.size() + kSlack && free < game.archivePayload.size(),
            "the drive has room for Tarnwick.exe but not for patch.xp3",
            std::to_string(game.executablePayload.size() + kSlack) + " to " +
                std::to_string(game.archivePayload.size()) + " bytes free",
            std::to_string(free) + " bytes free");
      break;
    }
    case Do::ExpectBackslashTrailByte:
      CheckTrue("the program's path has a character whose trail byte is '\\'",
                HasBackslashTrailByte(session.program));
      break;
    case Do::ExpectFocus: {
      const int wanted = static_cast<int>(before.size);
      const auto focused = [&] {
        return FocusedControlId(session.main, session.run.process.dwThreadId);
      };
      WaitUntil([&] { return focused() == wanted; }, kFocusTimeout);
      CheckNumber("focus before the press", wanted, focused());
      break;
    }
    case Do::StandInBrowser:
      CheckTrue("the browser stand-in in place", UseBrowserStandIn());
      break;
  }
}

void EndHolders(Game& game) {
  for (AppRun& holder : game.holders) EndApp(holder);
  game.holders.clear();
}

bool PressAs(const Session& session, Press press) {
  if (!BringToFront(session.main)) return false;
  if (press == Press::Space) return PressKeys({VK_SPACE});
  RECT rect;
  HWND button = GetDlgItem(session.main, static_cast<int>(press));
  if (!button || !GetWindowRect(button, &rect)) return false;
  return ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

std::vector<HWND> Sorted(std::vector<HWND> windows) {
  std::sort(windows.begin(), windows.end());
  return windows;
}

void CheckEntry(const Game& game, const std::string& name, Is expected, const std::string& step) {
  const std::string path = game.directory + "\\" + name;
  const std::string what = step + name;
  if (expected == Is::Absent) {
    CheckTrue(what + " is absent", !Exists(path));
    return;
  }
  if (expected == Is::Directory) {
    CheckTrue(what + " is still a directory", IsDirectory(path));
    return;
  }
  std::string bytes;
  if (!CheckTrue(what + " can be read", ReadBytes(path, bytes))) return;
  const bool payload = expected == Is::Payload;
  const auto old = game.old.find(Lower(name));
  if (!payload && old == game.old.end()) {
    CheckTrue(what + ": the scenario put an old file there", false);
    return;
  }
  const std::string& wanted = !payload           ? old->second
                              : name == kArchive ? game.archivePayload
                                                 : game.executablePayload;
  Check(bytes == wanted,
        what + (payload ? " is the payload, byte for byte" : " is the old file, unchanged"),
        "the " + std::to_string(wanted.size()) + " bytes expected",
        std::to_string(bytes.size()) + " bytes");
  const bool readOnly = expected == Is::OldReadOnly;
  CheckTrue(what + (readOnly ? " is still read-only" : " is not read-only"),
            IsReadOnly(path) == readOnly);
}

std::vector<std::string> Temporaries(const Game& game) {
  std::vector<std::string> names = NamesMatching(game.directory + "\\*.installing");
  std::sort(names.begin(), names.end());
  return names;
}

// `before`: the temporaries that were there before the press.
void CheckFiles(const Game& game, const Step& step, const std::vector<std::string>& before,
                const std::string& prefix) {
  CheckEntry(game, kArchive, step.archive, prefix);
  CheckEntry(game, kExecutable, step.executable, prefix);
  for (const auto& entry : step.alsoLeft) CheckEntry(game, entry.first, entry.second, prefix);
  std::string left;
  for (const std::string& name : Temporaries(game))
    if (!std::binary_search(before.begin(), before.end(), name))
      left += (left.empty() ? "" : ",") + name;
  CheckText(prefix + "no new *.installing left", "", left);
}

// The box that follows a press or a Retry, checked and answered.
void AnswerBox(Session& session, Game& game, const BoxExpectation& shown, Reply reply, int number,
               const BoxExpectation& afterRetry) {
  BoxExpectation expected = shown;
  expected.name = std::to_string(number) + "-" + shown.name;
  ++session.boxesExpected;
  HWND box = WaitForBox(session.run.process.dwProcessId, expected.name);
  if (!box) return;
  CheckBoxLooks(box, expected, session.main, session.work);
  switch (reply) {
    case Reply::Ok:
      AnswerAndCheckEnabled(box, IDOK, expected, session.main);
      break;
    case Reply::Cancel:
      AnswerAndCheckEnabled(box, IDCANCEL, expected, session.main);
      break;
    case Reply::RetryOnceLetGo:
      EndHolders(game);
      if (CheckTrue(expected.name + " closes after Retry", Answer(box, IDRETRY)))
        AnswerBox(session, game, afterRetry, Reply::Ok, number, kNoBox);
      break;
  }
}

// Wine's browser launcher hands the address on with the root path's slash added.
void CheckForumOpened(size_t openedBefore, const std::string& prefix) {
  const auto opened = [&] { return AddressesOpened().size() > openedBefore; };
  if (!CheckTrue(prefix + "the browser is asked to open an address",
                 WaitUntil(opened, kBrowserTimeout)))
    return;
  PumpMessagesFor(Scaled(kSettle));
  const std::vector<std::string> addresses = AddressesOpened();
  CheckNumber(prefix + "addresses the browser got from the click", 1,
              static_cast<long long>(addresses.size() - openedBefore));
  CheckText(prefix + "the address is the forum's", std::string(FORUM_ADDRESS_TEXT) + "/",
            addresses.back());
}

void RunStep(Session& session, Game& game, const Step& step, int number) {
  const std::string prefix = "step " + std::to_string(number) + ": ";
  Note(prefix + step.what);
  for (const Before& before : step.before) Prepare(game, session, before);
  const DWORD process = session.run.process.dwProcessId;
  const int id = step.press == Press::Space
                     ? FocusedControlId(session.main, session.run.process.dwThreadId)
                     : static_cast<int>(step.press);
  const int handledBefore = HandledCommands(id);
  const auto handled = [&] { return HandledCommands(id) > handledBefore; };
  const std::vector<HWND> shownBefore = Sorted(VisibleTopLevelWindows(process));
  const size_t openedBefore = AddressesOpened().size();
  const std::vector<std::string> temporariesBefore = Temporaries(game);
  const DWORD pressedAt = GetTickCount();
  if (!CheckTrue(prefix + "pressed", PressAs(session, step.press))) return;
  if (step.letGoAfterPress >= 0) {
    PumpMessagesFor(step.letGoAfterPress);
    EndHolders(game);
  }

  if (step.box.name.empty()) {
    const bool atOnce = WaitUntil(handled, kAtOnce);
    CheckTrue(prefix + "handled at once", atOnce,
              std::to_string(GetTickCount() - pressedAt) + " ms");
    CheckTrue(prefix + "the main window stays enabled", IsWindowEnabled(session.main) != FALSE);
    PumpMessagesFor(Scaled(kSettle));
    CheckTrue(prefix + "no window of the app appears",
              Sorted(VisibleTopLevelWindows(process)) == shownBefore);
    CheckTrue(prefix + "the main window is still enabled", IsWindowEnabled(session.main) != FALSE);
    if (step.press == Press::Forum) CheckForumOpened(openedBefore, prefix);
  } else {
    AnswerBox(session, game, step.box, step.reply, number, step.afterRetry);
    CheckTrue(prefix + "the button's handler returns after the last box",
              WaitUntil(handled, kHandledTimeout));
    CheckTrue(prefix + "no other box follows", FindVisibleBox(process) == nullptr);
  }
  // As a player closes the game before looking again.
  EndHolders(game);
  CheckFiles(game, step, temporariesBefore, prefix);
}

}  // namespace

const PatchScenario* FindPatchScenario(const std::string& name) {
  for (const PatchScenario& scenario : kPatchScenarios)
    if (name == scenario.name) return &scenario;
  return nullptr;
}

const char* GameDirectoryOf(const PatchScenario& scenario) { return scenario.gameDirectory; }

size_t GameDirectoryLengthOf(const PatchScenario& scenario) { return scenario.gameDirectoryLength; }

const char* ProgramNameOf(const PatchScenario& scenario) { return scenario.programName; }

bool PlantsDlls(const PatchScenario& scenario) { return scenario.plantsDlls; }

void RunPatchScenario(const PatchScenario& scenario, Session& session) {
  Game game;
  game.directory = session.game;
  const std::string payloads = OwnDirectory() + "\\payloads\\";
  if (!CheckTrue("the payloads of the build read",
                 ReadBytes(payloads + kArchive, game.archivePayload) &&
                     ReadBytes(payloads + kExecutable, game.executablePayload) &&
                     !game.archivePayload.empty() && !game.executablePayload.empty()))
    return;
  int number = 0;
  for (const Step& step : scenario.steps) RunStep(session, game, step, ++number);
  EndHolders(game);
  RestoreBrowsers();
}
