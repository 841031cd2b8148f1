#include "tests/e2e/patch_scenarios.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tests/e2e/bench_figures.h"
#include "tests/e2e/browser_stand_in.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/input.h"
#include "tests/e2e/probe_link.h"
#include "tests/e2e/probe_protocol.h"
#include "tests/e2e/release_record.h"
#include "tests/e2e/responsiveness.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/ui_checks.h"
#include "tests/e2e/unicode.h"
#include "tests/e2e/windows_query.h"

namespace {

const int kHandledTimeout = 10000;  // from OK to the handler's return
const int kAtOnce = 2000;           // a press that shows nothing is handled within this
// For a fault the driver sets up (a holder's open file, a running game, a link, a pipe) to be in
// place, under load too: a generous bound, not a short time-out. A step never goes on without it.
const int kFaultTimeout = 30000;
// Besides the focus check, this bounds the wait for the three work buttons to become disabled once
// 取消 shows.
const int kFocusTimeout = 2000;
const int kBrowserTimeout = 10000;  // for the browser to get the address
// Passed through Scaled() where it is used. It is a fixed wait, since something that must not
// appear gives no event to wait for; a longer one slows every step that shows no box.
const int kSettle = 300;            // for something that must NOT appear: how long to give it
// Handed to hold_file.exe on its command line. It has to outlast the step, because a holder that
// ended early would let the app succeed where a failure box is expected; normally EndHolders ends
// it far sooner.
const int kHoldSeconds = 300;       // the holder ends itself after this, should the driver not
// Set as workTimeout in the big_ scenarios, where the default of kHandledTimeout could run out
// while the archive is still being written.
const int kLargeWork = 120000;      // for the work on the big release's archive, to its box
// How long Windows lets a window leave its messages unanswered before it takes it for hung.
const double kNotRespondingMs = 5000;
// The button is found by this exact caption, not by a control id, so a change of the app's wording
// must be made here as well.
const char kCancelCaption[] = "取消";
// Added to the executable's size only, in ExpectRoomForExecutableOnly: the drive must hold the
// executable and this much more.
const unsigned long long kSlack = 64 * 1024;  // a file system's own use of a drive's space

// These remedies become part of the text expected in the failure boxes, so they have to follow the
// app's wording character for character, the full-width punctuation and the quotation marks
// included.
const char kInUse[] = "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
const char kReadOnlyOrProtected[] =
    "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program Files）中，"
    "请右键点击本程序，选择“以管理员身份运行”。";
const char kDiskFull[] = "磁盘空间不足。请清理出足够的空间，然后再试一次。";
// Goes with ERROR_ACCESS_DENIED, as kReadOnlyOrProtected does. The remedy alone tells the two
// cases apart: here Retry itself is expected to get the work done with administrator rights, there
// the player has to act first.
const char kNeedsAdministrator[] =
    "游戏位于受保护的文件夹（例如 Program Files）中，需要管理员权限才能修改其中的文件。"
    "请点击“重试”，以管理员身份完成（Windows 会请您确认）。";
// Expected with two different errors: the virus error when the written file is refused, and
// ERROR_FILE_NOT_FOUND when it has vanished after being written.
const char kBlocked[] =
    "安全软件（杀毒软件）拦截或删除了该文件。该文件是汉化组提供的汉化文件，"
    "请在安全软件的隔离区中恢复该文件，或在安全软件中允许它，然后点击“重试”。";

// The program names the game executable it found running.
std::string GameRunning() {
  // Stands beside ERROR_SHARING_VIOLATION just as kInUse does; what differs is that the app has
  // found the holder to be the game itself. The name is read from Release() when the table is
  // built, not during static initialization.
  return Release().gameExecutableName + "（游戏本身）正在运行，请先退出游戏，然后再试一次。";
}

const char kLink[] =
    "这是一个链接（符号链接、目录联接或挂载点）。为了不改动游戏目录以外的文件，"
    "本程序不会经由链接读取、写入或删除任何文件。";
const char kRemoveLink[] =
    "请把这个链接移出游戏目录或删除它（删除链接不会删除它所指向的文件），然后再试一次。";
const char kWrongKind[] =
    "这里已有一个同名的文件或文件夹，但类型不对（本该是文件的地方是文件夹，"
    "或本该是文件夹的地方是文件）。";
const char kRenameIt[] = "请把它改名或移到别处，然后再试一次。";
const char kNotAFile[] =
    "这不是普通文件，也不是文件夹，而是一个管道或设备。本程序不会读取、写入或删除这类项目。";
const char kRemoveIt[] = "请把它删除或移出游戏目录，然后再试一次。";

// Filled by position in the table, and the remedy comes before the reason: {executable, 0,
// kRenameIt, kWrongKind} has the advice third and the cause fourth, although Report prints the
// cause first. The error is ignored once ownReason is set, hence the 0.
struct Failure {
  std::string file;
  DWORD error;  // the system's error code, whose description the box gives as the reason
  std::string remedy;
  // A bare pointer that is not copied, so it has to point to text that outlives the Failure, as
  // the constants above do.
  const char* ownReason = nullptr;  // the program's own words, for a fault the system has none for
};

// The system's own description of an error, in the language of the scenario's locale, with its
// number; where the system has none (Wine for ERROR_VIRUS_INFECTED), the program gives the number.
std::string SystemReason(DWORD error) {
  // IGNORE_INSERTS is needed because no arguments are passed for placeholders such as %1. A
  // message that does not fit into the 512 characters makes the call return 0, which ends in the
  // same number-only text as a message the system does not have.
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  // System messages end in a line break, which would put the number on a line of its own. "Access
  // is denied.\r\n" goes from 19 characters to 17, and the result reads "Access is denied.（错误代码
  // 5）".
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
    --length;
  // Tested after the trimming, so a message of nothing but blanks and line breaks counts as none
  // too.
  if (length == 0) return "错误代码 " + std::to_string(error);
  return Utf8(std::wstring(text, length)) + "（错误代码 " + std::to_string(error) + "）";
}

// Lays the failures out as the app's box does: the head, then for each failure an empty line, the
// file, "原因：" with the reason, and the remedy, with no line break at the end. The order of the
// list matters: in protected_folder the archive has to be named before the executable.
std::string Report(const char* head, std::initializer_list<Failure> failures) {
  std::string text = head;
  for (const Failure& failure : failures)
    text += "\n\n" + failure.file + "\n原因：" +
            (failure.ownReason ? failure.ownReason : SystemReason(failure.error)) + "\n" +
            failure.remedy;
  return text;
}

// Takes several failures because installation goes on after a file has failed: in read_only the
// archive is refused and yet the executable is expected to be the payload, and in protected_folder
// both files are listed in one box.
BoxExpectation InstallFailed(std::initializer_list<Failure> failures) {
  return {.name = "install-failed-box",
          .caption = "安装失败",
          .text = Report("汉化没有安装完整，以下文件未能写入：", failures),
          .icon = "error",
          .buttons = {IDRETRY, IDCANCEL}};
}

// Removal's failure box on a release that keeps originals.
BoxExpectation OriginalsRemovalFailed(std::initializer_list<Failure> failures) {
  // The head speaks of an incomplete removal with files not restored or not deleted;
  // RemovalFailed's head says that the translation was not removed at all. Choosing the wrong one
  // of the two fails on the text alone.
  return {.name = "removal-failed-box",
          .caption = "卸载失败",
          .text = Report("汉化没有卸载完整，以下文件未能还原或删除：", failures),
          .icon = "error",
          .buttons = {IDRETRY, IDCANCEL}};
}

// Takes a single failure, which in this table is the archive each time: in its steps the game
// executable is not what removal tries to delete, and it is expected to stay as it was.
BoxExpectation RemovalFailed(Failure failure) {
  return {.name = "removal-failed-box",
          .caption = "卸载失败",
          .text = Report("汉化没有卸载，以下文件未能删除：", {failure}),
          .icon = "error",
          .buttons = {IDRETRY, IDCANCEL}};
}

const BoxExpectation kInstallCancelled = {.name = "install-cancelled-box",
                                          .caption = "已取消",
                                          .text = "安装已取消。",
                                          .icon = nullptr,
                                          .textBegins = true};
// This box and the constant ones beside it hold nothing but literals. Boxes that need a name from
// Release() are built by functions instead, so that nothing here asks for the release during
// static initialization. It also serves as the usual afterRetry, the second box once a Retry or a
// Yes has led to success.
const BoxExpectation kInstalled = {
    .name = "installed-box", .caption = "成功啦", .text = "汉化安装成功", .icon = "none"};
const BoxExpectation kRemoved = {.name = "removed-box",
                                 .caption = "成功",
                                 .text = "汉化卸载成功，感谢使用！",
                                 .icon = "information"};
// Expected when the archive's place is empty or taken by a directory, but on a release that keeps
// originals also with an archive present: after originals_given_back the game's own archive lies
// there again, and a further removal must not take it for the translation's.
const BoxExpectation kNotInstalled = {.name = "not-installed-box",
                                      .caption = "错误",
                                      .text = "您还没有安装汉化",
                                      .icon = "information"};

// The Steam game that the scenarios of a Steam library install in: the library's manifest names
// its folder, and the prefixes Proton runs a game in are named after the app id.
const char kSteamGame[] = "2468010";
const char kSteamGameFolder[] = "library\\steamapps\\common\\Tarnwick";
const char kGamesPrefix[] = "/home/deck/.local/share/Steam/steamapps/compatdata/2468010/";
// The prefix of the program added to Steam as a game of its own.
const char kProgramsOwnPrefix[] = "/home/deck/.local/share/Steam/steamapps/compatdata/3512345678";

// Installed from a run outside the game's Proton prefix: the game would not read the override
// of the release's version.dll, and the player is told how it will. `command` names the program.
BoxExpectation InstalledOutsideGamesPrefix(const std::string& command) {
  return {.name = "installed-outside-games-prefix-box",
          .caption = "成功啦",
          .text =
              "汉化安装成功\n\n不过，本程序这次没有在游戏自己的 Proton 环境中运行。Steam "
              "会为每个游戏单独创建一个 Wine 前缀，因此游戏读取不到本程序写入的设置，启动时"
              "不会加载汉化所需的 version.dll，汉化也就不会生效。\n\n请在 Steam "
              "库中右键点击游戏，选择“属性”，在“通用”页的“启动选项”中输入：\n"
              "WINEDLLOVERRIDES=\"version=n,b\" %command%\n\n或者在游戏目录中打开终端，"
              "用以下命令在游戏自己的 Proton 环境中再运行一次本程序（需要先安装 "
              "protontricks）：\nprotontricks-launch --appid 2468010 " +
              command,
          .icon = "none"};
}

// Another copy of the program is at work in the game folder: the player waits for it, or closes
// it, and presses 重试.
BoxExpectation OtherCopyAtWork(const char* caption) {
  return {.name = "other-copy-at-work-box",
          .caption = caption,
          .text =
              "另一个运行中的本程序正在这个游戏目录中安装或卸载汉化。\n\n"
              "请等它完成（或将它关闭）后，再点击“重试”。",
          .icon = "error",
          .buttons = {IDRETRY, IDCANCEL}};
}

// 204,800 bytes. PutOldFile writes exactly this many, while PutOtherFile and PutLongerOldFile add
// it to the size of the payload of that name.
const size_t kShort = 200 * 1024;
// How long a virus scanner holds a file it scans, well within the program's retries (about 2 s).
const int kScannerHold = 500;
// Added to the payload's length by PutLongerOldFile, so the old file is 1,048,576 bytes longer
// than what replaces it. An installer that wrote over it in place without cutting it would leave a
// tail, which the byte comparison would show.
const size_t kMore = 1024 * 1024;

// The second step has no preparation of its own: it needs the read-only old archive that the
// refused installation left. With systemRefusesWrites the scenario first makes sure that the
// system really turns such a write away, since a user whose rights override file permissions would
// make the result mean little.
std::vector<Step> ReadOnlySteps(bool systemRefusesWrites) {
  const std::string& archive = Release().archiveName;
  std::vector<Before> before = {{.what = Do::PutOldFile, .name = archive, .size = kShort},
                                {.what = Do::MakeReadOnly, .name = archive}};
  // Goes last, since the file must exist and already be read-only when the refusal is tested.
  if (systemRefusesWrites) before.push_back({.what = Do::ExpectWriteRefused, .name = archive});
  // The archive fails and the executable is still the payload, which shows that one refused file
  // does not stop the others. OldReadOnly also demands that the attribute is still set, so the app
  // may not clear it on its way to failing.
  return {{.what = "install over a read-only " + archive,
           .before = before,
           .press = Press::Install,
           .box = InstallFailed({{archive, ERROR_ACCESS_DENIED, kReadOnlyOrProtected}}),
           .archive = Is::OldReadOnly,
           .executable = Is::Payload,
           .reply = Reply::Cancel},
          {.what = "remove a read-only " + archive,
           .press = Press::Remove,
           .box = RemovalFailed({archive, ERROR_ACCESS_DENIED, kReadOnlyOrProtected}),
           .archive = Is::OldReadOnly,
           .executable = Is::Payload,
           .reply = Reply::Cancel}};
}

// The name Windows gives a copy of the program made beside it.
const char kOtherCopyName[] = "汉化补丁 - 副本.exe";

// Installing and removing in a game directory whose path is out of the ordinary.
std::vector<Step> InstallAndRemove(const std::string& where, std::vector<Before> before = {}) {
  // The preparation belongs to the first step only; the second works on what the first installed.
  // The executable is expected to remain the payload after removal, which holds for a release that
  // keeps no originals. `where` is used for nothing but the step's description.
  return {{.what = "install " + where,
           .before = before,
           .press = Press::Install,
           .box = kInstalled,
           .archive = Is::Payload,
           .executable = Is::Payload},
          {.what = "remove there",
           .press = Press::Remove,
           .box = kRemoved,
           .archive = Is::Absent,
           .executable = Is::Payload}};
}

// Where the program's path has a character whose trail byte in code page 936 is '\', which a
// byte-wise search for the last separator would take for one.
std::vector<Step> BackslashTrailByteSteps() {
  // Shared by gbk_directory, where the character is in the folder, and gbk_program_name, where it
  // is in the program's own name. The preparation verifies that it really is in the running
  // program's path, for without it both scenarios would pass without testing anything.
  return InstallAndRemove("beside a program whose path has 淺 (9C 5C in code page 936)",
                          {{.what = Do::ExpectBackslashTrailByte}});
}

// A game directory as deep as Windows can still start a program from: with the program's short
// name its path just fits in MAX_PATH (260 characters with the terminator), and the full paths of
// the files it writes are longer.
const size_t kDeepDirectoryLength = 252;
// Six characters, which makes the sum come out: 252 for the directory, 1 for the separator, 6 for
// the name and 1 for the terminator are exactly 260. A name one character longer would no longer
// fit.
const char kShortProgramName[] = "补丁.exe";

// Has no box, so RunStep expects the click to be handled at once with no new window and then
// checks the address the browser got. Both files are expected to be absent, so it fits only a
// folder in which nothing has been installed yet.
const Step kForumClick = {.what = "a click on the forum button",
                          .press = Press::Forum,
                          .archive = Is::Absent,
                          .executable = Is::Absent};
const Step kFirstForumClick = {.what = "a first click on the forum button",
                               .before = {{.what = Do::StandInBrowser}},
                               .press = Press::Forum,
                               .archive = Is::Absent,
                               .executable = Is::Absent};

// The warning before installing over a game executable that is none of the release's editions:
// what was found, the editions, one a line, and the question, No the default.
BoxExpectation EditionWarning(const std::string& found) {
  // `found` is a whole sentence, either that the executable matches no edition or that there is
  // none. With two editions A and B the text is that sentence, an empty line, the heading, A, B,
  // another empty line and the question.
  std::string text = found + "\n\n本汉化补丁适用于以下版本：";
  for (const std::string& name : Release().editionNames) text += "\n" + name;
  return {.name = "edition-warning-box",
          .caption = "版本不符",
          .text = text + "\n\n安装后，游戏可能无法启动。是否仍要安装？",
          .icon = "warning",
          .buttons = {IDYES, IDNO},
          .defaultButton = IDNO};
}

// The engine reads patch2.xp3, patch3.xp3, ... up to the first missing number: the warnings
// before an installation it would not read and a removal that cuts off an archive it reads now.
const char kHowTheGameReads[] =
    "游戏会按编号依次读取 patch2.xp3、patch3.xp3 等补丁文件，一旦缺少某个编号，"
    "后面的文件就都不会被读取。";

BoxExpectation ArchiveGapWarning(const std::string& missing, const std::string& unread) {
  return {.name = "archive-gap-warning-box",
          .caption = "补丁编号不连续",
          .text = "游戏目录中没有 " + missing + "。\n\n" + kHowTheGameReads +
                  "因此安装后，游戏不会读取本汉化补丁中的以下文件：\n" + unread +
                  "\n\n游戏仍会显示原文，汉化不会生效。是否仍要安装？",
          .icon = "warning",
          .buttons = {IDYES, IDNO},
          .defaultButton = IDNO};
}

BoxExpectation RemovalGapWarning(const std::string& deleted, const std::string& unread) {
  return {.name = "removal-gap-warning-box",
          .caption = "卸载后补丁编号不连续",
          .text = "卸载汉化将删除 " + deleted + "。\n\n" + kHowTheGameReads +
                  "因此卸载后，以下文件虽然仍留在游戏目录中，但游戏不会再读取，"
                  "其中的内容（例如其他补丁）将不再生效：\n" +
                  unread + "\n\n是否仍要卸载？",
          .icon = "warning",
          .buttons = {IDYES, IDNO},
          .defaultButton = IDNO};
}

// A file of the game directory's name as kept in the release's folder of originals.
std::string Kept(const std::string& name) { return Release().originalsFolder + "\\" + name; }

// Removal's success box, naming the files it left alone because they changed after installation,
// each with where its original is kept.
BoxExpectation RemovedLeavingAlone(const std::vector<std::string>& names) {
  // Starts from kRemoved, as the app still reports success and only adds to it, and takes another
  // name so the two boxes can be told apart in the results. The line for a file says that its
  // original is still kept, so the names given must be files that have one in the originals
  // folder.
  BoxExpectation box = kRemoved;
  box.name = "removed-leaving-alone-box";
  box.text +=
      "\n\n以下文件在安装汉化之后又被改动过（可能是游戏更新了，或是您换过这些文件），"
      "为了不丢失这些改动，本程序没有还原或删除它们：";
  for (const std::string& name : names)
    box.text +=
        "\n" + name + "（安装汉化前的原文件仍保存在“" + Release().originalsFolder + "”文件夹中）";
  return box;
}

// Removal's success box without originals kept, naming the files it left because they hold other
// bytes than the release's.
BoxExpectation RemovedLeavingForeign(const std::vector<std::string>& names) {
  BoxExpectation box = kRemoved;
  box.name = "removed-leaving-foreign-box";
  box.text +=
      "\n\n以下文件与汉化补丁中的不同（可能不是本汉化安装的，或是安装之后又被改动过），"
      "为了不误删您的文件，本程序没有删除它们：";
  for (const std::string& name : names) box.text += "\n" + name;
  return box;
}

// What removal says of a kept copy of `file` that is gone or changed: the game's file stays.
std::string KeptCopyAdvice(const std::string& file, bool missing) {
  return "为了不把不对的文件放回游戏目录，本程序没有还原“" + file + "”，它仍是汉化后的版本。" +
         (missing ? "如果这个原文件在安全软件的隔离区中，请把它恢复到原处，然后再试一次；"
                  : "如果您有完好的原文件，请把它放回这里，然后再试一次；") +
         "如果找不回来，请用游戏平台的“验证游戏文件完整性”功能或重新安装游戏取回原版的“" + file +
         "”，然后再按“卸载汉化”。";
}
const char kKeptCopyMissing[] =
    "安装汉化时保存在这里的原文件不见了（可能被安全软件隔离或删除了）。";
const char kKeptCopyChanged[] = "这个原文件的内容与安装汉化时保存的不一致，可能被改动过或已损坏。";

// Removal's box when the record of originals cannot be trusted: it names the record in its
// folder, and what to do so that no original is lost.
BoxExpectation RecordUntrusted(const std::string& reason) {
  // Written out by hand, but in the layout of Report: file, reason, remedy. A change of that
  // layout or of the head in OriginalsRemovalFailed has to be repeated here. `reason` is a whole
  // sentence with its full stop.
  const std::string& folder = Release().originalsFolder;
  return {.name = "record-untrusted-box",
          .caption = "卸载失败",
          .text = "汉化没有卸载完整，以下文件未能还原或删除：\n\n" + folder +
                  "\\record.txt\n原因：" + reason +
                  "\n为了不丢失游戏的原文件，本程序没有还原或删除任何文件。如果您有这个记录文件的"
                  "备份，请把它放回原处，然后再试一次；如果没有，请把“" +
                  folder +
                  "”文件夹移到游戏目录以外的地方保存好（其中的文件是游戏的原文件，需要时可以手动"
                  "复制回游戏目录），然后再试一次。",
          .icon = "error",
          .buttons = {IDRETRY, IDCANCEL}};
}

// The download edition of the game executable and an official archive, as a game folder has them
// before the translation; then `more`.
std::vector<Before> GameAsReleased(std::vector<Before> more = {}) {
  // PutEdition's name is the file beside the driver to copy from; it always lands under the
  // release's executable name. Both files are noted as first old files here, which is what
  // Is::Original is later compared with.
  std::vector<Before> before = {
      {.what = Do::PutEdition, .name = "original-game.exe"},
      {.what = Do::PutOldFile, .name = Release().archiveName, .size = kShort}};
  // `more` comes after the game's files, so that a link, a blocking file or an ending of the app
  // is set up around a folder that is otherwise complete.
  before.insert(before.end(), more.begin(), more.end());
  return before;
}

// An installation that leaves both originals kept as they were first found.
Step InstallKeepingBoth(const std::string& what, std::vector<Before> before = {}) {
  // Is::Original means the bytes first put under the name. Used for a second installation, this
  // therefore proves that the kept copies were not replaced by the payloads that lay in the folder
  // by then. Without `before` it relies on an earlier step having put both files there.
  return {.what = what,
          .before = before,
          .press = Press::Install,
          .box = kInstalled,
          .archive = Is::Payload,
          .executable = Is::Payload,
          .alsoLeft = {{Kept(Release().archiveName), Is::Original},
                       {Kept(Release().gameExecutableName), Is::Original}}};
}

// A removal that gives both originals back, and their folder goes.
Step RemoveGivingBoth(const std::string& what) {
  // Fits only after a step that put both files in place, since CheckEntry fails for an original
  // that was never noted. It has no preparation, so it works on the installation the steps before
  // it left, whether whole or interrupted.
  return {.what = what,
          .press = Press::Remove,
          .box = kRemoved,
          .archive = Is::Original,
          .executable = Is::Original,
          .alsoLeft = {{Release().originalsFolder, Is::Absent}}};
}

// A release of many files (tests/e2e/files-release/): a DLL beside the game, a plugin in the
// game's own plugin folder, a font that stays on removal and a readme, each in a folder it needs.
const char kLoader[] = "version.dll";
const char kPlugin[] = "plugin\\textrender.tpm";
const char kFont[] = "fonts\\patchfont.ttf";
const char kReadme[] = "readme\\说明.txt";
const char kGamesPlugin[] = "plugin\\krmovie.dll";  // the game's own, in the folder it has
const char kDroppedByNewer[] = "extra\\old.txt";    // version 1.0 carries it, the newer does not
const size_t kPluginSize = 4096;

using Entries = std::vector<std::pair<std::string, Is>>;

// The game folder as the game has it: its program, and its plugin folder with a plugin in it;
// then `more`.
std::vector<Before> GameWithPlugins(std::vector<Before> more = {}) {
  // The directory comes before the plugin, because MakeDirectory first removes whatever has that
  // name. `more` follows last, so an older version of the patch or a held plugin finds the game's
  // files already there.
  std::vector<Before> before = {
      {.what = Do::PutOldFile, .name = Release().gameExecutableName, .size = kShort},
      {.what = Do::MakeDirectory, .name = "plugin"},
      {.what = Do::PutOldFile, .name = kGamesPlugin, .size = kPluginSize}};
  before.insert(before.end(), more.begin(), more.end());
  return before;
}

// Every further file installed in its folder, the game's plugin beside them untouched; where the
// release keeps originals, the game program kept; then `more`.
Entries ManyFilesInstalled(Entries more = {}) {
  // Plugin folder and game plugin are listed beside the payloads, so an installation that replaced
  // the whole folder would fail here even with its own files right.
  Entries entries = {{kLoader, Is::Payload},   {kPlugin, Is::Payload},    {kFont, Is::Payload},
                     {kReadme, Is::Payload},   {"plugin", Is::Directory}, {kGamesPlugin, Is::Old},
                     {"fonts", Is::Directory}, {"readme", Is::Directory}};
  // The kept copy is compared with what GameWithPlugins put under the executable's name. After
  // many_files_upgrade too it must be the game's file, not the older patch's.
  if (!Release().originalsFolder.empty())
    entries.push_back({Kept(Release().gameExecutableName), Is::Original});
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// The entries, each of `changes` in the place of the entry of its name.
Entries Changed(Entries entries, const Entries& changes) {
  for (const auto& [name, is] : changes)
    for (auto& entry : entries)
      if (entry.first == name) entry.second = is;
  return entries;
}

// After removal: what goes with the patch is gone, the font stays, and the plugin's place holds
// `plugin`. Where the release keeps originals, its record says installation made `readme`, which
// goes once empty, and the originals folder goes; without a record, no folder is taken for one
// installation made. The game's plugin folder stays with its plugin.
Entries ManyFilesRemoved(Is plugin = Is::Absent, Entries more = {}) {
  const bool recorded = !Release().originalsFolder.empty();
  Entries entries = {{kLoader, Is::Absent},     {kPlugin, plugin},
                     {kFont, Is::Payload},      {kReadme, Is::Absent},
                     {"plugin", Is::Directory}, {kGamesPlugin, Is::Old},
                     {"fonts", Is::Directory},  {"readme", recorded ? Is::Absent : Is::Directory}};
  if (recorded) entries.push_back({Release().originalsFolder, Is::Absent});
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// The size of a file the release installs, as its source holds it; 0 when it cannot be read.
unsigned long long PayloadSize(const std::string& source) {
  // Serves only the description of big_install. The table is built as a whole, so this runs on any
  // release, and a source that cannot be read gives 0 in that text instead of stopping the build
  // of the table.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(source).c_str(), GetFileExInfoStandard, &data)) return 0;
  // The high half has to be widened before the shift, as a DWORD has just 32 bits. With a high
  // half of 1 and a low half of 5 the size is 4,294,967,301.
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Installs the release of many files in a Steam library's game folder, its box `installed`, and
// removes it again: the override of version.dll is set in the run's own prefix either way.
std::vector<Step> SteamLibrarySteps(const std::string& how, const BoxExpectation& installed) {
  const Is executableRemoved = Release().originalsFolder.empty() ? Is::Payload : Is::Original;
  return {{.what = "install " + how,
           .before = GameWithPlugins(),
           .press = Press::Install,
           .box = installed,
           .archive = Is::Payload,
           .executable = Is::Payload,
           .alsoLeft = ManyFilesInstalled(),
           .dllOverrides = {{"version", "native,builtin"}}},
          {.what = "remove",
           .press = Press::Remove,
           .box = kRemoved,
           .archive = Is::Absent,
           .executable = executableRemoved,
           .alsoLeft = ManyFilesRemoved(),
           .dllOverrides = {{"version", ""}}}};
}

const Step kInstall = {.what = "install",
                       .press = Press::Install,
                       .box = kInstalled,
                       .archive = Is::Payload,
                       .executable = Is::Payload};
const Step kRemoveAtOnce = {
    .what = "remove, pressed the moment the box of the installation has gone",
    .press = Press::Remove,
    .box = kRemoved,
    .archive = Is::Absent,
    .executable = Is::Payload,
    .pressedAtOnce = true};

// An installation, then `rounds` of removal and installation by turns, each pressed the moment
// the box before has gone, as a quick player clicks.
std::vector<Step> PressedAtOnce(int rounds) {
  Step installAgain = kInstall;
  installAgain.what = "install again, pressed the moment the box of the removal has gone";
  installAgain.pressedAtOnce = true;
  std::vector<Step> steps = {kInstall};
  for (int round = 0; round < rounds; ++round) {
    steps.push_back(kRemoveAtOnce);
    steps.push_back(installAgain);
  }
  return steps;
}

// `rounds` of an installation on a slow disk, which shows its progress, and removal pressed the
// moment its box has gone.
std::vector<Step> PressedAtOnceAfterProgress(int rounds, int workTimeout) {
  Step install = kInstall;
  install.what = "install on a slow disk, the progress in sight";
  install.before = {{.what = Do::SlowDisk}};
  install.workTimeout = workTimeout;
  install.during = During::Watch;
  Step remove = kRemoveAtOnce;
  remove.workTimeout = workTimeout;
  std::vector<Step> steps;
  for (int round = 0; round < rounds; ++round) {
    steps.push_back(install);
    steps.push_back(remove);
  }
  return steps;
}

std::vector<Scenario> MakeButtonScenarios() {
  const std::string& archive = Release().archiveName;
  const std::string& executable = Release().gameExecutableName;
  const std::string unmatched =
      "游戏目录中的游戏程序 " + executable + " 与本汉化补丁适用的版本不符。";
  const std::string absent = "游戏目录中没有找到游戏程序 " + executable + "。";
  // Removal gives the game program back where the release keeps originals; otherwise it stays.
  const Is executableRemoved = Release().originalsFolder.empty() ? Is::Payload : Is::Original;
  return {
      {.name = "install_over_longer",
       .steps = {{.what = "install over old files longer than the payloads",
                  .before = {{.what = Do::PutLongerOldFile, .name = archive, .size = kMore},
                             {.what = Do::PutLongerOldFile, .name = executable, .size = kMore}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload},
                 {.what = "install again",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload}}},
      {.name = "read_only", .steps = ReadOnlySteps(false)},
      {.name = "read_only_no_dac_override", .steps = ReadOnlySteps(true)},
      {.name = "held_open",
       .steps = {{.what =
                      "install while the game holds " + executable + "; Retry once it has let go",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::HoldOpen, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, ERROR_SHARING_VIOLATION, kInUse}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kInstalled},
                 {.what = "install while the game holds " + executable + "; Cancel",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::HoldOpen, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, ERROR_SHARING_VIOLATION, kInUse}}),
                  .archive = Is::Payload,
                  .executable = Is::Old,
                  .reply = Reply::Cancel},
                 {.what = "remove while the game holds " + archive + "; Retry once it has let go",
                  .before = {{.what = Do::HoldOpen, .name = archive}},
                  .press = Press::Remove,
                  .box = RemovalFailed({archive, ERROR_SHARING_VIOLATION, kInUse}),
                  .archive = Is::Absent,
                  .executable = Is::Old,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kRemoved}}},
      {.name = "other_copy_at_work",
       .steps = {{.what = "install while another copy sits in its failure box; Cancel",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::HoldOpen, .name = executable},
                             {.what = Do::OtherCopyAtWork, .name = kOtherCopyName}},
                  .press = Press::Install,
                  .box = OtherCopyAtWork("安装失败"),
                  .archive = Is::Payload,
                  .executable = Is::Old,
                  .reply = Reply::Cancel,
                  .folderUnchanged = true},
                 {.what = "remove while another copy sits in its failure box; Retry once it "
                          "has been closed",
                  .before = {{.what = Do::HoldOpen, .name = executable},
                             {.what = Do::OtherCopyAtWork, .name = kOtherCopyName}},
                  .press = Press::Remove,
                  .box = OtherCopyAtWork("卸载失败"),
                  .archive = Is::Absent,
                  .executable = Is::Old,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kRemoved}}},
      {.name = "virus_scanner",
       .steps = {{.what = "install while a scanner holds " + executable + " for half a second",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::HoldOpen, .name = executable}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .letGoAfterPress = kScannerHold},
                 {.what = "remove while a scanner holds " + archive + " for half a second",
                  .before = {{.what = Do::HoldOpen, .name = archive}},
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .letGoAfterPress = kScannerHold}}},
      {.name = "game_running",
       .steps = {{.what = "install while the game runs; Retry once it has ended",
                  .before = {{.what = Do::RunGame, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, ERROR_SHARING_VIOLATION, GameRunning()}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kInstalled}}},
      {.name = "protected_folder",
       .steps = {{.what = "install in a folder only an administrator may change; Retry as "
                          "administrator",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::NeedAdministrator}},
                  .press = Press::Install,
                  .box = InstallFailed({{archive, ERROR_ACCESS_DENIED, kNeedsAdministrator},
                                        {executable, ERROR_ACCESS_DENIED, kNeedsAdministrator}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Retry,
                  .afterRetry = kInstalled},
                 {.what = "remove there; Retry as administrator",
                  .before = {{.what = Do::NeedAdministrator}},
                  .press = Press::Remove,
                  .box = RemovalFailed({archive, ERROR_ACCESS_DENIED, kNeedsAdministrator}),
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .reply = Reply::Retry,
                  .afterRetry = kRemoved}}},
      {.name = "security_software",
       .steps = {{.what = "install while security software refuses " + executable +
                          " once written; Retry once the player allowed it",
                  .before = {{.what = Do::SecuritySoftwareRefuses, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, E2E_ERROR_VIRUS_INFECTED, kBlocked}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kInstalled},
                 {.what = "install while security software removes " + executable + " once written",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort},
                             {.what = Do::SecuritySoftwareRemoves, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, ERROR_FILE_NOT_FOUND, kBlocked}}),
                  .archive = Is::Payload,
                  .executable = Is::Absent,
                  .reply = Reply::Cancel}}},
      {.name = "stale_temporaries",
       .steps =
           {{.what = "install beside what an interrupted run left, and others' files",
             .before = {{.what = Do::PutOtherFile, .name = archive + ".installing", .size = kShort},
                        {.what = Do::MakeReadOnly, .name = archive + ".installing"},
                        {.what = Do::MakeDirectory, .name = executable + ".installing"},
                        {.what = Do::PutOtherFile,
                         .name = archive + ".0badf00d.installing",
                         .size = kShort},
                        {.what = Do::PutOtherFile, .name = archive + ".bak", .size = kShort},
                        {.what = Do::PutOtherFile, .name = "notes.installing", .size = kShort}},
             .press = Press::Install,
             .box = kInstalled,
             .archive = Is::Payload,
             .executable = Is::Payload,
             .alsoLeft = {{archive + ".installing", Is::OldReadOnly},
                          {executable + ".installing", Is::Directory},
                          {archive + ".0badf00d.installing", Is::Absent},
                          {archive + ".bak", Is::Old},
                          {"notes.installing", Is::Old}}}}},
      {.name = "directory_target",
       .steps = {{.what = "install where a directory is named " + executable,
                  .before = {{.what = Do::MakeDirectory, .name = executable}},
                  .press = Press::Install,
                  .box = InstallFailed({{executable, 0, kRenameIt, kWrongKind}}),
                  .archive = Is::Payload,
                  .executable = Is::Directory,
                  .reply = Reply::Cancel}}},
      {.name = "full_disk",
       .gameDirectory = "T:\\game",
       .steps = {{.what = "install on a drive without room for " + archive,
                  .before = {{.what = Do::PutOldFile, .name = archive, .size = kShort},
                             {.what = Do::ExpectRoomForExecutableOnly}},
                  .press = Press::Install,
                  .box = InstallFailed({{archive, ERROR_DISK_FULL, kDiskFull}}),
                  .archive = Is::Old,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel}}},
      {.name = "remove",
       .steps = {{.what = "remove when nothing is installed",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort}},
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Absent,
                  .executable = Is::Old},
                 {.what = "remove when " + archive + " is a directory",
                  .before = {{.what = Do::MakeDirectory, .name = archive}},
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Directory,
                  .executable = Is::Old},
                 {.what = "remove an upper-case " + Upper(archive),
                  .before = {{.what = Do::Clear, .name = archive},
                             {.what = Do::PutOldFile, .name = Upper(archive), .size = kShort}},
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Old},
                 {.what = "install",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload},
                 {.what = "remove what was installed",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Payload},
                 {.what = "remove once more",
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Absent,
                  .executable = Is::Payload}}},
      {.name = "forum",
       .steps = {kFirstForumClick,
                 kForumClick,
                 kForumClick,
                 {.what = "install after the forum",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload}}},
      {.name = "gbk_directory",
       .gameDirectory = "Brindlemoor淺汉化",
       .steps = BackslashTrailByteSteps()},
      {.name = "gbk_program_name",
       .programName = "Brindlemoor淺Patch.exe",
       .steps = BackslashTrailByteSteps()},
      {.name = "japanese_directory",
       .gameDirectory = "ブリンドル〜ヴェロラン♪",
       .steps = InstallAndRemove("in a folder named with 〜 and ♪, outside code page 936")},
      {.name = "unquoted_path",
       .gameDirectory = "Program Files\\Tarn Game",
       .startedAs = NameOnCommandLine::Unquoted,
       .steps = InstallAndRemove("started by another program through its unquoted path")},
      {.name = "korean_directory",
       .gameDirectory = "게임",
       .steps = InstallAndRemove("in a folder with a Korean name")},
      {.name = "long_path",
       .gameDirectoryLength = kDeepDirectoryLength,
       .programName = kShortProgramName,
       .steps = InstallAndRemove("where the files' full paths are longer than 260 characters")},
      {.name = "planted_dlls",
       .plantsDlls = true,
       .steps = {{.what = "install beside DLLs named as system ones",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload},
                 {.what = "remove while another program holds " + archive +
                          ": the Restart Manager is asked who",
                  .before = {{.what = Do::HoldOpen, .name = archive}},
                  .press = Press::Remove,
                  .box = RemovalFailed({archive, ERROR_SHARING_VIOLATION, kInUse}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel},
                 {.what = "remove there",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Payload},
                 {.what = "the forum",
                  .before = {{.what = Do::StandInBrowser}},
                  .press = Press::Forum,
                  .archive = Is::Absent,
                  .executable = Is::Payload}}},
      {.name = "space_first",
       .steps = {{.what = "Space right after start",
                  .before = {{.what = Do::ExpectFocus, .focused = Press::Remove}},
                  .press = Press::Space,
                  .box = kNotInstalled,
                  .archive = Is::Absent,
                  .executable = Is::Absent}}},
      {.name = "many_files",
       .steps = {{.what = "install over the game with its plugin folder: every file in its folder",
                  .before = GameWithPlugins(),
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled(),
                  // Wine would load its own version.dll without it.
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "install again",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled(),
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "remove: what goes with the patch goes, the font stays",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved(),
                  .dllOverrides = {{"version", ""}}},
                 {.what = "remove once more",
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved()}}},
      // A Steam library's game under Proton: the override goes into the prefix the run is in,
      // and a run outside the game's own prefix says how the game gets it.
      {.name = "steam_library_no_prefix",
       .gameDirectory = kSteamGameFolder,
       .programName = "TarnwickPatch.exe",
       .steamAppId = kSteamGame,
       .steps = SteamLibrarySteps("started from a file manager, in no prefix of Steam's",
                                  InstalledOutsideGamesPrefix("TarnwickPatch.exe"))},
      {.name = "steam_library_other_prefix",
       .gameDirectory = kSteamGameFolder,
       .programName = "Tarnwick 汉化补丁.exe",
       .steamAppId = kSteamGame,
       .steamCompatDataPath = kProgramsOwnPrefix,
       .steps = SteamLibrarySteps("added to Steam as a game of its own, in that game's prefix",
                                  InstalledOutsideGamesPrefix("'Tarnwick 汉化补丁.exe'"))},
      {.name = "steam_library_game_prefix",
       .gameDirectory = kSteamGameFolder,
       .programName = "TarnwickPatch.exe",
       .steamAppId = kSteamGame,
       .steamCompatDataPath = kGamesPrefix,
       .steps = SteamLibrarySteps("started by protontricks-launch in the game's own prefix",
                                  kInstalled)},
      // The player had an override of the loader's own beforehand: removal gives it back.
      {.name = "many_files_own_override",
       .steps = {{.what = "install over the player's override that Wine's version.dll be loaded",
                  .before = GameWithPlugins(
                      {{.what = Do::SetPlayersDllOverride, .name = "version", .value = "builtin"}}),
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled(),
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "install again: what the first installation set is not the player's",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled(),
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "remove: the player's override is back",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved(),
                  .dllOverrides = {{"version", "builtin"}}},
                 {.what = "install over the player's override as winecfg sets it",
                  .before = {{.what = Do::SetPlayersDllOverride,
                              .name = "version",
                              .value = "native,builtin"}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled(),
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "remove: the player's override stays",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved(),
                  .dllOverrides = {{"version", "native,builtin"}}}}},
      // Version 1.0 of the patch installed first, with the same folder of originals: its files
      // are the patch's own, never kept as originals, and removal gives back the game's.
      {.name = "many_files_upgrade",
       .steps = {{.what = "install over version 1.0 of the patch, which also wrote over the "
                          "player's " +
                          std::string(kDroppedByNewer),
                  .before = GameWithPlugins(
                      {{.what = Do::MakeDirectory, .name = "extra"},
                       {.what = Do::PutOldFile, .name = kDroppedByNewer, .size = kShort},
                       {.what = Do::InstallOlderVersion,
                        .name = "older-files\\OlderFilesPatch.exe"}}),
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled({{Kept(kFont), Is::Absent},
                                                  {Kept(kReadme), Is::Absent},
                                                  {Kept(Release().archiveName), Is::Absent}}),
                  .dllOverrides = {{"version", "native,builtin"}}},
                 {.what = "remove: the game as it was before either version, but for the font, "
                          "and the player's " +
                          std::string(kDroppedByNewer) + " back",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved(
                      Is::Absent, {{kDroppedByNewer, Is::Old}, {"extra", Is::Directory}}),
                  .dllOverrides = {{"version", ""}}}}},
      {.name = "many_files_held_open",
       .steps = {{.what = std::string("install while the game holds its own ") + kPlugin +
                          "; Retry once it has let go",
                  .before = GameWithPlugins(
                      {{.what = Do::PutOldFile, .name = kPlugin, .size = kPluginSize},
                       {.what = Do::HoldOpen, .name = kPlugin}}),
                  .press = Press::Install,
                  .box = InstallFailed({{kPlugin, ERROR_SHARING_VIOLATION, kInUse}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kInstalled,
                  .alsoLeft = ManyFilesInstalled(Release().originalsFolder.empty()
                                                     ? Entries{}
                                                     : Entries{{Kept(kPlugin), Is::Original}})},
                 {.what = std::string("remove: the game's own ") + kPlugin +
                          " comes back where originals are kept, and goes otherwise",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = executableRemoved,
                  .alsoLeft = ManyFilesRemoved(Release().originalsFolder.empty() ? Is::Absent
                                                                                 : Is::Original)}}},
      // Without originals kept, nothing says which files were the translation's but their bytes.
      {.name = "plain_files_foreign",
       .steps = {{.what = "remove where the player's own files lie at the release's names, never "
                          "installed",
                  .before = GameWithPlugins(
                      {{.what = Do::PutOldFile, .name = kLoader, .size = 300},
                       {.what = Do::PutOldFile, .name = kPlugin, .size = 300},
                       {.what = Do::MakeDirectory, .name = "readme"},
                       {.what = Do::PutOldFile, .name = kReadme, .size = 30}}),
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Absent,
                  .executable = Is::Old,
                  .alsoLeft = {{kLoader, Is::Old}, {kPlugin, Is::Old}, {kReadme, Is::Old}}},
                 {.what = "install over them",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesInstalled()},
                 {.what = std::string("remove after the game's store put its own ") + kPlugin +
                          " back: it stays, and the box names it",
                  .before = {{.what = Do::PutOldFile, .name = kPlugin, .size = kPluginSize}},
                  .press = Press::Remove,
                  .box = RemovedLeavingForeign({kPlugin}),
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .alsoLeft = ManyFilesRemoved(Is::Old)}}},
      // What stands in the way of a file is named itself: the game's plugin folder a link to a
      // folder outside, which the box names and is never gone through; a pipe where the plugin
      // goes, named as no file, never as a protected folder.
      {.name = "plugin_folder_link",
       .steps = {{.what = "install where the plugin folder is a link to a folder outside the game "
                          "directory",
                  .before = {{.what = Do::PutOldFile,
                              .name = Release().gameExecutableName,
                              .size = kShort},
                             {.what = Do::MakeDirectory, .name = "plugin"},
                             {.what = Do::LinkOutside, .name = "plugin"}},
                  .press = Press::Install,
                  .box = InstallFailed({{"plugin", 0, kRemoveLink, kLink}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = Changed(ManyFilesInstalled(),
                                      {{kPlugin, Is::Absent}, {kGamesPlugin, Is::Absent}})}}},
      {.name = "plugin_pipe",
       .steps = {{.what = std::string("install where a pipe stands at ") + kPlugin,
                  .before = GameWithPlugins({{.what = Do::MakePipe, .name = kPlugin}}),
                  .press = Press::Install,
                  .box = InstallFailed({{kPlugin, 0, kRemoveIt, kNotAFile}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = Changed(ManyFilesInstalled(), {{kPlugin, Is::Pipe}})}}},
      // On a release that names editions: the stand-ins of two of them lie beside the driver.
      {.name = "editions_matched",
       .steps = {{.what = "install over the download edition",
                  .before = {{.what = Do::PutEdition, .name = "original-game.exe"}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload},
                 {.what = "install over the boxed edition",
                  .before = {{.what = Do::PutEdition, .name = "boxed-game.exe"}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload}}},
      {.name = "editions_unmatched_no",
       .steps = {{.what = "install over another edition, and No",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort}},
                  .press = Press::Install,
                  .box = EditionWarning(unmatched),
                  .archive = Is::Absent,
                  .executable = Is::Old,
                  .reply = Reply::No}}},
      {.name = "editions_unmatched_yes",
       .steps = {{.what = "install over another edition, and Yes",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort}},
                  .press = Press::Install,
                  .box = EditionWarning(unmatched),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kInstalled}}},
      {.name = "editions_absent",
       .steps = {{.what = "install without a game executable, and No",
                  .press = Press::Install,
                  .box = EditionWarning(absent),
                  .archive = Is::Absent,
                  .executable = Is::Absent,
                  .reply = Reply::No},
                 {.what = "install without a game executable, and Yes",
                  .press = Press::Install,
                  .box = EditionWarning(absent),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kInstalled}}},
      // On the release whose archive is patch3.xp3: the game reads it only after a patch2.xp3.
      {.name = "archive_gap",
       .steps = {{.what = "install " + archive + " where there is no patch2.xp3, and No",
                  .press = Press::Install,
                  .box = ArchiveGapWarning("patch2.xp3", archive),
                  .archive = Is::Absent,
                  .executable = Is::Absent,
                  .reply = Reply::No,
                  .folderUnchanged = true},
                 {.what = "install " + archive + " where there is no patch2.xp3, and Yes",
                  .press = Press::Install,
                  .box = ArchiveGapWarning("patch2.xp3", archive),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kInstalled}}},
      {.name = "archive_gap_filled",
       .steps = {{.what = "install " + archive + " beside another patch's patch2.xp3",
                  .before = {{.what = Do::PutOldFile, .name = "patch2.xp3", .size = kShort}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = {{"patch2.xp3", Is::Old}}}}},
      // The run as administrator does the work and asks nothing: the player's run asked.
      {.name = "archive_gap_protected",
       .steps = {{.what = "install " + archive +
                          " where there is no patch2.xp3, in a folder only an administrator may "
                          "change; Yes, then Retry as administrator",
                  .before = {{.what = Do::NeedAdministrator}},
                  .press = Press::Install,
                  .box = ArchiveGapWarning("patch2.xp3", archive),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry =
                      InstallFailed({{archive, ERROR_ACCESS_DENIED, kNeedsAdministrator},
                                     {executable, ERROR_ACCESS_DENIED, kNeedsAdministrator}}),
                  .afterRetryReply = Reply::Retry,
                  .lastBox = kInstalled},
                 {.what = "remove it there, between another patch's patch2.xp3 and patch4.xp3; "
                          "Yes, then Retry as administrator",
                  .before = {{.what = Do::PutOldFile, .name = "patch2.xp3", .size = kShort},
                             {.what = Do::PutOldFile, .name = "patch4.xp3", .size = kShort},
                             {.what = Do::NeedAdministrator}},
                  .press = Press::Remove,
                  .box = RemovalGapWarning(archive, "patch4.xp3"),
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = RemovalFailed({archive, ERROR_ACCESS_DENIED, kNeedsAdministrator}),
                  .afterRetryReply = Reply::Retry,
                  .lastBox = kRemoved,
                  .alsoLeft = {{"patch2.xp3", Is::Old}, {"patch4.xp3", Is::Old}}}}},
      // On the release whose archive is patch2.xp3: removing it cuts off the player's patch3.xp3.
      {.name = "archive_order_removal",
       .steps = {{.what = "install " + archive + " beside another patch's patch3.xp3",
                  .before = {{.what = Do::PutOldFile, .name = "patch3.xp3", .size = kShort}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = {{"patch3.xp3", Is::Old}}},
                 {.what = "remove it, and No",
                  .press = Press::Remove,
                  .box = RemovalGapWarning(archive, "patch3.xp3"),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::No,
                  .alsoLeft = {{"patch3.xp3", Is::Old}},
                  .folderUnchanged = true},
                 {.what = "remove it, and Yes: patch3.xp3 stays",
                  .press = Press::Remove,
                  .box = RemovalGapWarning(archive, "patch3.xp3"),
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kRemoved,
                  .alsoLeft = {{"patch3.xp3", Is::Old}}}}},
      // On a release that keeps originals: what installation writes over, removal gives back.
      {.name = "originals_given_back",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 InstallKeepingBoth("install again: the originals stay as they were kept"),
                 RemoveGivingBoth("remove: both originals come back, and their folder goes"),
                 {.what = "remove once more",
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Original,
                  .executable = Is::Original}}},
      {.name = "originals_executable_only",
       .steps = {{.what = "install over the boxed edition, with no " + archive,
                  .before = {{.what = Do::PutEdition, .name = "boxed-game.exe"}},
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .alsoLeft = {{Kept(archive), Is::Absent}, {Kept(executable), Is::Original}}},
                 {.what = "remove: " + archive + " goes, the edition comes back",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Original,
                  .alsoLeft = {{Release().originalsFolder, Is::Absent}}}}},
      {.name = "originals_none_kept",
       .steps = {{.what = "install where there is nothing to keep, and Yes to the warning",
                  .press = Press::Install,
                  .box = EditionWarning(absent),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kInstalled,
                  .alsoLeft = {{Kept(archive), Is::Absent}, {Kept(executable), Is::Absent}}},
                 {.what = "remove: " + archive + " goes, " + executable + " stays",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Absent,
                  .executable = Is::Payload,
                  .alsoLeft = {{Release().originalsFolder, Is::Absent}}}}},
      {.name = "originals_game_update",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 {.what = "remove after the game updated " + executable +
                          ": the update and its kept original stay",
                  .before = {{.what = Do::PutOldFile, .name = executable, .size = kShort}},
                  .press = Press::Remove,
                  .box = RemovedLeavingAlone({executable}),
                  .archive = Is::Original,
                  .executable = Is::Old,
                  .alsoLeft = {{Kept(archive), Is::Absent}, {Kept(executable), Is::Original}}},
                 {.what = "install over the update, and Yes to the warning: the update is kept "
                          "in place of the original",
                  .press = Press::Install,
                  .box = EditionWarning(unmatched),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Yes,
                  .afterRetry = kInstalled,
                  .alsoLeft = {{Kept(archive), Is::Original}, {Kept(executable), Is::Old}}},
                 {.what = "remove: the update comes back",
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Original,
                  .executable = Is::Old,
                  .alsoLeft = {{Release().originalsFolder, Is::Absent}}}}},
      // The game folder is the player's: a folder of originals that is a link to elsewhere is
      // never gone through, and one that is a file is never taken for a folder.
      {.name = "originals_folder_link",
       .steps = {{.what = "install where " + Release().originalsFolder +
                          " is a link to a folder outside the game directory",
                  .before = GameAsReleased(
                      {{.what = Do::LinkOutside, .name = Release().originalsFolder}}),
                  .press = Press::Install,
                  .box = InstallFailed({{Release().originalsFolder, 0, kRemoveLink, kLink}}),
                  .archive = Is::Old,
                  .executable = Is::Old,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Release().originalsFolder, Is::Directory}}},
                 {.what = "remove there",
                  .press = Press::Remove,
                  .box =
                      OriginalsRemovalFailed({{Release().originalsFolder, 0, kRemoveLink, kLink}}),
                  .archive = Is::Old,
                  .executable = Is::Old,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Release().originalsFolder, Is::Directory}}},
                 {.what = "install in a folder only an administrator may change: the link is "
                          "still the fault, never the folder's protection",
                  .before = {{.what = Do::NeedAdministrator}},
                  .press = Press::Install,
                  .box = InstallFailed({{Release().originalsFolder, 0, kRemoveLink, kLink}}),
                  .archive = Is::Old,
                  .executable = Is::Old,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Release().originalsFolder, Is::Directory}}}}},
      {.name = "originals_folder_file",
       .steps = {{.what = "install where " + Release().originalsFolder + " is a file",
                  .before = GameAsReleased(
                      {{.what = Do::PutOtherFile, .name = Release().originalsFolder, .size = 100}}),
                  .press = Press::Install,
                  .box = InstallFailed({{Release().originalsFolder, 0, kRenameIt, kWrongKind}}),
                  .archive = Is::Old,
                  .executable = Is::Old,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Release().originalsFolder, Is::Old}}},
                 {.what = "remove there: nothing of the translation's is installed",
                  .press = Press::Remove,
                  .box = kNotInstalled,
                  .archive = Is::Old,
                  .executable = Is::Old,
                  .alsoLeft = {{Release().originalsFolder, Is::Old}}}}},
      // A kept original that security software took away, or that changed, is named in the
      // originals folder; the game's file stays as the translation left it.
      {.name = "originals_copy_missing",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 {.what = "remove once the kept " + executable + " was quarantined",
                  .before = {{.what = Do::Clear, .name = Kept(executable)}},
                  .press = Press::Remove,
                  .box = OriginalsRemovalFailed(
                      {{Kept(executable), 0, KeptCopyAdvice(executable, true), kKeptCopyMissing}}),
                  .archive = Is::Original,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Kept(executable), Is::Absent},
                               {Release().originalsFolder, Is::Directory}}}}},
      {.name = "originals_copy_changed",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 {.what = "remove once the kept " + executable + " lost its second half",
                  .before = {{.what = Do::CutShort, .name = Kept(executable)}},
                  .press = Press::Remove,
                  .box = OriginalsRemovalFailed(
                      {{Kept(executable), 0, KeptCopyAdvice(executable, false), kKeptCopyChanged}}),
                  .archive = Is::Original,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Release().originalsFolder, Is::Directory}}}}},
      // On the big release, whose archive takes a while to write: the window answers all along,
      // the work shows its progress, and it can be cancelled or the window closed meanwhile,
      // which leaves the game folder as it was.
      {.name = "big_install",
       .steps = {{.what = "install an archive of " +
                          std::to_string(PayloadSize(Release().archive)) + " bytes",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .workTimeout = kLargeWork,
                  .monitored = true}}},
      {.name = "big_cancel",
       .steps = {{.what = "install on a slow disk, and 取消 while the archive is written",
                  .before = {{.what = Do::PutOldFile, .name = archive, .size = kShort},
                             {.what = Do::SlowDisk}},
                  .press = Press::Install,
                  .box = kInstallCancelled,
                  .archive = Is::Old,
                  .executable = Is::Absent,
                  .workTimeout = kLargeWork,
                  .monitored = true,
                  .during = During::Cancel},
                 {.what = "install again",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .workTimeout = kLargeWork,
                  .monitored = true}}},
      {.name = "big_close",
       .steps = {{.what = "install on a slow disk, and close the window while the archive is "
                          "written",
                  .before = {{.what = Do::PutOldFile, .name = archive, .size = kShort},
                             {.what = Do::SlowDisk}},
                  .press = Press::Install,
                  .archive = Is::Old,
                  .executable = Is::Absent,
                  .workTimeout = kLargeWork,
                  .during = During::Close},
                 {.what = "install in the app started again",
                  .press = Press::Install,
                  .box = kInstalled,
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .workTimeout = kLargeWork}}},
      {.name = "big_held",
       .steps = {{.what = "install while the game holds " + archive + "; Retry once it has let go",
                  .before = {{.what = Do::PutOldFile, .name = archive, .size = kShort},
                             {.what = Do::HoldOpen, .name = archive}},
                  .press = Press::Install,
                  .box = InstallFailed({{archive, ERROR_SHARING_VIOLATION, kInUse}}),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::RetryOnceLetGo,
                  .afterRetry = kInstalled,
                  .workTimeout = kLargeWork,
                  .monitored = true}}},
      // The buttons take a press the moment an operation's last box has gone: after a short
      // one, and after one that showed its progress.
      {.name = "press_at_once", .steps = PressedAtOnce(10)},
      {.name = "big_press_at_once", .steps = PressedAtOnceAfterProgress(2, kLargeWork)},
      {.name = "originals_interrupted",
       .steps =
           {{.what = "install, ended once " + archive + " is kept but not yet recorded",
             .before = GameAsReleased({{.what = Do::EndAppBefore, .name = Kept("record.txt")}}),
             .press = Press::Install,
             .archive = Is::Original,
             .executable = Is::Original,
             .alsoLeft = {{Kept(archive), Is::Original}},
             .endsApp = true},
            InstallKeepingBoth("install again"),
            {.what = "remove, ended once " + archive + " is back, before " + executable,
             .before = {{.what = Do::EndAppBefore, .name = executable}},
             .press = Press::Remove,
             .archive = Is::Original,
             .executable = Is::Payload,
             .alsoLeft = {{Kept(archive), Is::Absent}, {Kept(executable), Is::Original}},
             .endsApp = true},
            RemoveGivingBoth("remove again: " + executable + " comes back, and the folder goes")}},
      {.name = "originals_record_edited",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 {.what = "the player opens the record and saves it again",
                  .before = {{.what = Do::SaveAgainInEditor, .name = Kept("record.txt")}},
                  .press = Press::Remove,
                  .box = kRemoved,
                  .archive = Is::Original,
                  .executable = Is::Original,
                  .alsoLeft = {{Release().originalsFolder, Is::Absent}}}}},
      {.name = "originals_record_damaged",
       .steps = {InstallKeepingBoth("install over the download edition and an official " + archive,
                                    GameAsReleased()),
                 {.what = "remove with the record cut short: nothing is given back or deleted",
                  .before = {{.what = Do::CutShort, .name = Kept("record.txt")}},
                  .press = Press::Remove,
                  .box = RecordUntrusted("这个记录文件已损坏，读不懂其中的内容。"),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Kept(archive), Is::Original}, {Kept(executable), Is::Original}}},
                 {.what = "remove with the record gone: still nothing is lost",
                  .before = {{.what = Do::Clear, .name = Kept("record.txt")}},
                  .press = Press::Remove,
                  .box = RecordUntrusted(
                      "这个记录文件不见了、是空的，或是没有记下文件夹中保存的原文件。"),
                  .archive = Is::Payload,
                  .executable = Is::Payload,
                  .reply = Reply::Cancel,
                  .alsoLeft = {{Kept(archive), Is::Original}, {Kept(executable), Is::Original}}}}},
  };
}

// The game directory during a scenario: what the payloads and the old files hold, and the
// processes holding files open.
struct Game {
  std::string directory;
  // What the release installs, by lower-case name: the archive, the further files, the game
  // executable.
  std::map<std::string, std::string> payloads;
  // By lower-case name: the old file put there last, and the first, which installation keeps.
  std::map<std::string, std::string> old, first;
  std::vector<AppRun> holders;
  // The folder outside the game directory that a link leads to, and its files as they were made.
  std::string outside;
  std::map<std::string, std::string> outsideFiles;
  // The DLLs whose override for the game's program the scenario set as the player.
  std::set<std::string> playersOverrides;
};

// What the release installs under `name`, letter case aside; empty for a name it does not install.
const std::string& PayloadOf(const Game& game, const std::string& name) {
  // Gives the function something to return a reference to when nothing is found. An empty result
  // clearly means "not installed", because RunSteps refuses to start with an empty payload.
  static const std::string none;
  const auto found = game.payloads.find(Lower(name));
  return found == game.payloads.end() ? none : found->second;
}

// Keeps two views of a name. In originals_game_update the edition put first is both `first` and
// `old`; the update put later replaces `old` alone. After that, Is::Original still means the
// edition and Is::Old the update, which is how the last two steps can demand that the update is
// kept and comes back.
void NoteOld(Game& game, const std::string& name, const std::string& bytes) {
  game.old[Lower(name)] = bytes;
  // emplace leaves an entry that is already there untouched, and the rule that the first file
  // stays the first rests on that; an assignment would make it the same as `old`.
  game.first.emplace(Lower(name), bytes);
}

// Where Wine keeps the game program's DLL overrides.
std::wstring GamesOverridesKey() {
  return L"Software\\Wine\\AppDefaults\\" + Wide(Release().gameExecutableName) + L"\\DllOverrides";
}

// The value of the game program's override of `dll` in Wine's registry; "" for none.
std::string DllOverride(const std::string& dll) {
  const std::wstring key = GamesOverridesKey();
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), Wide(dll).c_str(), RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return "";
  return Utf8(value);
}

bool SetDllOverride(const std::string& dll, const std::string& value) {
  const std::wstring text = Wide(value);
  return RegSetKeyValueW(HKEY_CURRENT_USER, GamesOverridesKey().c_str(), Wide(dll).c_str(), REG_SZ,
                         text.c_str(),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool DeleteDllOverride(const std::string& dll) {
  const LONG deleted =
      RegDeleteKeyValueW(HKEY_CURRENT_USER, GamesOverridesKey().c_str(), Wide(dll).c_str());
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Every file and folder below `directory` by its path there, with its bytes ("(folder)" for a
// folder).
std::map<std::string, std::string> Tree(const std::string& directory,
                                        const std::string& below = "") {
  std::map<std::string, std::string> tree;
  const std::string folder = below.empty() ? directory : directory + "\\" + below;
  for (const std::string& name : NamesMatching(folder + "\\*")) {
    if (name == "." || name == "..") continue;
    const std::string path = below.empty() ? name : below + "\\" + name;
    if (IsDirectory(directory + "\\" + path)) {
      tree[path] = "(folder)";
      tree.merge(Tree(directory, path));
    } else if (!ReadBytes(directory + "\\" + path, tree[path])) {
      tree[path] = "(unreadable)";
    }
  }
  return tree;
}

// Another copy of the program, `name` beside it, started from the game directory named in upper
// case, and its 安装汉化 pressed while the game holds a file: it sits in its failure box, at work
// in the folder, until the holders end.
bool StartOtherCopyAtWork(Game& game, const Session& session, const std::string& name) {
  const std::string directory = Upper(game.directory);
  AppRun other = {};
  if (!CopyFileTo(session.program, game.directory + "\\" + name) ||
      !StartApp(directory + "\\" + name, directory, "", other))
    return false;
  game.holders.push_back(other);
  const DWORD process = other.process.dwProcessId;
  HWND notice = WaitForBox(process, name + ": its notice-box");
  HWND main = nullptr;
  const auto mainShown = [&] {
    main = FindMainWindow(process);
    return main && IsWindowVisible(main);
  };
  if (!notice || !AnswerOk(notice) || !WaitUntil(mainShown, kHandledTimeout)) return false;
  HWND install = GetDlgItem(main, static_cast<int>(Press::Install));
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<int>(Press::Install), BN_CLICKED),
               reinterpret_cast<LPARAM>(install));
  HWND box = WaitForBox(process, name + ": its install-failed-box");
  if (!box) return false;
  const std::string text = BoxText(box);
  Note(name + " says: " + text.substr(0, text.find('\n')));
  // Out of the way of the clicks on the program's own window, which is centred as they are.
  for (HWND window : {main, box})
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return text.rfind("汉化没有安装完整，以下文件未能写入：", 0) == 0;
}

// Puts in place what the step needs; true once it is there, a fault it sets up confirmed.
bool Prepare(Game& game, const Session& session, const Before& before) {
  bool ready = true;
  const std::string& name = before.name;
  const std::string path = game.directory + "\\" + name;
  const std::string& payload = PayloadOf(game, name);
  switch (before.what) {
    case Do::PutOldFile:
    case Do::PutOtherFile:
    case Do::PutLongerOldFile: {
      const size_t size =
          before.what == Do::PutOldFile ? before.size : payload.size() + before.size;
      const std::string bytes = OtherBytes(name, size);
      NoteOld(game, name, bytes);
      ready &= CheckTrue("an old " + name + " of " + std::to_string(bytes.size()) + " bytes",
                         RemoveEntry(path) && WriteBytes(path, bytes));
      break;
    }
    case Do::PutEdition: {
      const std::string& executable = Release().gameExecutableName;
      std::string bytes;
      const bool put = ReadBytes(OwnDirectory() + "\\" + name, bytes) &&
                       RemoveEntry(game.directory + "\\" + executable) &&
                       WriteBytes(game.directory + "\\" + executable, bytes);
      NoteOld(game, executable, bytes);
      ready &= CheckTrue(name + " put in place as " + executable, put);
      break;
    }
    case Do::InstallOlderVersion: {
      // It carries as many files as this release: the archive, the further ones, the game's.
      const std::string older = game.directory + "\\older-version.exe";
      const std::string arguments =
          "--elevated install 0-" + std::to_string(Release().files.size() + 1);
      AppRun run = {};
      DWORD exitCode = 1;
      ready &= CheckTrue(name + " installed as an older version",
                         CopyFileTo(OwnDirectory() + "\\" + name, older) &&
                             StartApp(older, game.directory, "", run, arguments) &&
                             WaitForExit(run, 30000, exitCode) && exitCode == 0);
      EndApp(run);
      ready &= CheckTrue("the older version taken away", RemoveEntry(older));
      break;
    }
    case Do::MakeReadOnly:
      ready &= CheckTrue(name + " made read-only", MakeReadOnly(path));
      break;
    case Do::MakeDirectory:
      ready &= CheckTrue("a directory named " + name, RemoveEntry(path) && MakeDirectory(path));
      break;
    case Do::Clear:
      ready &= CheckTrue(name + " cleared away", RemoveEntry(path));
      break;
    case Do::HoldOpen: {
      AppRun holder;
      const bool started = StartApp(OwnDirectory() + "\\hold_file.exe", game.directory, "", holder,
                                    "\"" + path + "\" " + std::to_string(kHoldSeconds));
      if (started) game.holders.push_back(holder);
      // Until it holds the file, or has ended: it could not open it.
      bool held = false;
      if (started)
        WaitUntil([&] { return (held = IsHeldWithoutSharing(path)) || !IsRunning(holder); },
                  kFaultTimeout);
      ready &= CheckTrue(name + " held open without sharing by another process", held,
                         started && !IsRunning(holder) ? "the holder ended" : "");
      break;
    }
    case Do::RunGame: {
      std::string program;
      AppRun running;
      const bool placed = ReadBytes(OwnDirectory() + "\\standin_game.exe", program) &&
                          RemoveEntry(path) && WriteBytes(path, program);
      NoteOld(game, name, program);
      const bool started = placed && StartApp(path, game.directory, "", running);
      if (started) game.holders.push_back(running);
      ready &= CheckTrue(
          name + ", the game, running from the game directory",
          started && WaitUntil(
                         [&] {
                           return IsRunning(running) &&
                                  !VisibleTopLevelWindows(running.process.dwProcessId).empty();
                         },
                         kFaultTimeout));
      break;
    }
    case Do::ExpectWriteRefused:
      ready &= CheckTrue("the system itself refuses to write the read-only " + name +
                             " (no root override of file permissions)",
                         IsWriteRefused(path));
      break;
    case Do::ExpectRoomForExecutableOnly: {
      const unsigned long long free = FreeSpace(game.directory);
      const size_t executable = PayloadOf(game, Release().gameExecutableName).size();
      const size_t archive = PayloadOf(game, Release().archiveName).size();
      ready &= Check(
          free >= executable + kSlack && free < archive,
          "the drive has room for " + Release().gameExecutableName + " but not for " +
              Release().archiveName,
          std::to_string(executable + kSlack) + " to " + std::to_string(archive) + " bytes free",
          std::to_string(free) + " bytes free");
      break;
    }
    case Do::ExpectBackslashTrailByte:
      ready &= CheckTrue("the program's path has a character whose trail byte is '\\'",
                         HasBackslashTrailByte(session.program));
      break;
    case Do::ExpectFocus: {
      const int wanted = static_cast<int>(before.focused);
      const auto focused = [&] {
        return FocusedControlId(session.main, session.run.process.dwThreadId);
      };
      WaitUntil([&] { return focused() == wanted; }, kFocusTimeout);
      ready &= CheckNumber("focus before the press", wanted, focused());
      break;
    }
    case Do::SetPlayersDllOverride:
      game.playersOverrides.insert(name);
      ready &= CheckTrue("the player's override of " + name + " is " + before.value,
                         SetDllOverride(name, before.value) && DllOverride(name) == before.value);
      break;
    case Do::StandInBrowser:
      ready &= CheckTrue("the browser stand-in in place", UseBrowserStandIn());
      break;
    case Do::SecuritySoftwareRefuses:
      ready &= CheckTrue("security software refuses to let " + name + " be read back",
                         SecuritySoftwareRefuses(name));
      break;
    case Do::SecuritySoftwareRemoves:
      ready &= CheckTrue("security software removes " + name + " as it is read back",
                         SecuritySoftwareRemoves(name));
      break;
    case Do::NeedAdministrator:
      ready &= CheckTrue("the game directory needs an administrator", FolderNeedsAdministrator());
      break;
    case Do::EndAppBefore:
      ready &= CheckTrue("the app ends just before it first changes " + name,
                         AppEndsBeforeChanging(name));
      break;
    case Do::SaveAgainInEditor:
    case Do::CutShort: {
      std::string bytes, edited;
      const bool read = ReadBytes(path, bytes);
      if (before.what == Do::CutShort) {
        edited = bytes.substr(0, bytes.size() / 2);
      } else {
        edited = "\xEF\xBB\xBF";
        for (char c : bytes) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
      }
      ready &= CheckTrue(
          name + (before.what == Do::CutShort ? " cut short" : " saved again by an editor"),
          read && !bytes.empty() && RemoveEntry(path) && WriteBytes(path, edited));
      break;
    }
    case Do::OtherCopyAtWork:
      ready &= CheckTrue(name +
                             ", another copy of the program, at work in the game directory reached "
                             "under another letter case: it sits in its failure box",
                         StartOtherCopyAtWork(game, session, name));
      break;
    case Do::SlowDisk:
      ready &= CheckTrue("a slow disk", DiskIsSlow());
      Note("the disk takes the app's writes at " + std::to_string(E2E_SLOW_DISK_MIB_PER_SECOND) +
           " MiB/s");
      break;
    case Do::MakePipe:
      ready &= CheckTrue(name + " a pipe made by mkfifo",
                         RemoveEntry(path) && MakePipe(path) &&
                             WaitUntil([&] { return IsPipe(path); }, kFaultTimeout));
      break;
    case Do::LinkOutside: {
      game.outside = session.work + "\\outside";
      bool made = MakeDirectory(game.outside);
      for (const std::string& file :
           {std::string("record.txt"), Release().archiveName, Release().gameExecutableName,
            Release().archiveName + ".0000abcd.installing"})
        made = made && WriteBytes(game.outside + "\\" + file, OtherBytes("outside " + file, 1000));
      game.outsideFiles = FilesIn(game.outside);
      ready &= CheckTrue(
          name + " a link to " + game.outside + ", which holds files of its own",
          made && game.outsideFiles.size() == 4 && RemoveEntry(path) &&
              MakeLink(game.outside, path) &&
              WaitUntil([&] { return IsLinkToFolder(path) && FilesIn(path) == game.outsideFiles; },
                        kFaultTimeout));
      break;
    }
  }
  return ready;
}

// The holders end, and security software and the folder let the files be.
void EndHolders(Game& game) {
  // Called at the end of a step, before a Retry that should succeed, and after a scanner's hold.
  // Clearing the list means that a second call ends nothing twice.
  for (AppRun& holder : game.holders) EndApp(holder);
  game.holders.clear();
  SurroundingsLetFilesBe();
}

// A click in the middle of a button of the main window.
bool ClickButton(const Session& session, HWND button) {
  RECT rect;
  // A missing button gives false instead of a click at a meaningless place. The window is brought
  // to the front first, since a click goes to whatever lies on top at that point. A button from
  // (100, 200) to (180, 230) is clicked at (140, 215).
  return button && BringToFront(session.main) && GetWindowRect(button, &rect) &&
         ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool PressAs(const Session& session, Press press) {
  // Space has no button of its own: it goes to whichever control has the focus, and RunStep reads
  // that control's id beforehand to know whose handler to watch.
  if (press == Press::Space) return BringToFront(session.main) && PressKeys({VK_SPACE});
  return ClickButton(session, GetDlgItem(session.main, static_cast<int>(press)));
}

// The system lists windows from top to bottom, an order that changes when one is brought forward.
// Sorting by handle lets two lists be compared as sets.
std::vector<HWND> Sorted(std::vector<HWND> windows) {
  std::sort(windows.begin(), windows.end());
  return windows;
}

// The name in the game directory that an entry stands for: a file kept in the originals folder
// stands for the file of its name below it ("Patch.originals\\plugin\\a.tpm" for "plugin\\a.tpm").
std::string GameName(const std::string& name) {
  const std::string folder = Lower(Release().originalsFolder + "\\");
  // rfind with a start of 0 can match only at the beginning, so this asks whether the name starts
  // with the folder. The empty case has to be excluded first: the prefix would then be a lone
  // "\\".
  const bool kept = !Release().originalsFolder.empty() && Lower(name).rfind(folder, 0) == 0;
  // The rest keeps its letter case; callers that look it up in Game put it in lower case
  // themselves.
  return kept ? name.substr(folder.size()) : name;
}

void CheckEntry(const Game& game, const std::string& name, Is expected, const std::string& step) {
  const std::string path = game.directory + "\\" + name;
  const std::string what = step + name;
  if (expected == Is::Absent) {
    CheckTrue(what + " is absent", !Exists(path));
    return;
  }
  if (expected == Is::Directory) {
    CheckTrue(what + " is a directory", IsDirectory(path));
    return;
  }
  if (expected == Is::Pipe) {
    CheckTrue(what + " is still the pipe", IsPipe(path));
    return;
  }
  std::string bytes;
  if (!CheckTrue(what + " can be read", ReadBytes(path, bytes))) return;
  // A file kept in the originals folder is compared with what was put under its name.
  const std::string gameName = Lower(GameName(name));
  const bool payload = expected == Is::Payload;
  const auto& olds = expected == Is::Original ? game.first : game.old;
  const auto old = olds.find(gameName);
  if (!payload && old == olds.end()) {
    CheckTrue(what + ": the scenario put an old file there", false);
    return;
  }
  if (payload && !CheckTrue(what + ": a file the release installs", game.payloads.count(gameName)))
    return;
  const std::string& wanted = payload ? PayloadOf(game, gameName) : old->second;
  const char* is = payload                    ? " is the payload, byte for byte"
                   : expected == Is::Original ? " is the first old file, byte for byte"
                                              : " is the old file, unchanged";
  Check(bytes == wanted, what + is, "the " + std::to_string(wanted.size()) + " bytes expected",
        std::to_string(bytes.size()) + " bytes");
  const bool readOnly = expected == Is::OldReadOnly;
  CheckTrue(what + (readOnly ? " is still read-only" : " is not read-only"),
            IsReadOnly(path) == readOnly);
}

// In the game directory and in each folder the release's files go to.
std::vector<std::string> Temporaries(const Game& game) {
  // The empty string stands for the game directory itself. A set is used so that a folder holding
  // several of the release's files is searched once and its names are not listed twice.
  std::set<std::string> folders = {""};
  for (const ReleaseFile& file : Release().files) {
    // The separator is kept with the folder: "plugin\\textrender.tpm" gives "plugin\\", which
    // makes the pattern end in "plugin\\*.installing" and can be put before a found name as it is.
    const size_t cut = file.name.find_last_of('\\');
    if (cut != std::string::npos) folders.insert(file.name.substr(0, cut + 1));
  }
  std::vector<std::string> names;
  for (const std::string& folder : folders)
    for (const std::string& name : NamesMatching(game.directory + "\\" + folder + "*.installing"))
      names.push_back(folder + name);
  // CheckFiles looks names up in the earlier list with binary_search, which needs it sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// `before`: the temporaries that were there before the press.
void CheckFiles(const Game& game, const Step& step, const std::vector<std::string>& before,
                const std::string& prefix) {
  // The archive and the executable are checked after every step, so a step has to state what it
  // expects of both even if it is about something else.
  CheckEntry(game, Release().archiveName, step.archive, prefix);
  CheckEntry(game, Release().gameExecutableName, step.executable, prefix);
  for (const auto& entry : step.alsoLeft) CheckEntry(game, entry.first, entry.second, prefix);
  for (const auto& [dll, value] : step.dllOverrides)
    CheckText(prefix + "the game's override of " + dll, value, DllOverride(dll));
  // Lists only temporaries that were not there before the press. In stale_temporaries a read-only
  // file of that kind is meant to stay, and it must not be counted against the app.
  std::string left;
  for (const std::string& name : Temporaries(game))
    if (!std::binary_search(before.begin(), before.end(), name))
      left += (left.empty() ? "" : ",") + name;
  CheckText(prefix + "no new *.installing left", "", left);
  // Applies from the step that made the link to the end of the scenario, so the later removal and
  // installation are covered without asking for it.
  if (!game.outside.empty())
    CheckTrue(prefix + "the folder outside that the link leads to is unchanged, byte for byte",
              FilesIn(game.outside) == game.outsideFiles);
}

// How the last box of a step is answered with OK instead of the usual way, when it is.
using AnswerLast = std::function<void(HWND box, const std::string& name)>;

// The box that follows a press or a Retry, checked and answered; `timeout`: for it to appear.
// `afterReply` and `last`: how the box after it is answered, and the box after that.
void AnswerBox(Session& session, Game& game, const BoxExpectation& shown, Reply reply, int number,
               const BoxExpectation& afterRetry, int timeout, const AnswerLast& answerLast,
               Reply afterReply = Reply::Ok, const BoxExpectation& last = kNoBox) {
  BoxExpectation expected = shown;
  expected.name = std::to_string(number) + "-" + shown.name;
  ++session.boxesExpected;
  HWND box = WaitForBox(session.run.process.dwProcessId, expected.name, timeout);
  if (!box) return;
  CheckBoxLooks(box, expected, session.main, session.work);
  switch (reply) {
    case Reply::Ok:
      if (answerLast)
        answerLast(box, expected.name);
      else
        AnswerAndCheckEnabled(box, IDOK, expected, session.main);
      break;
    case Reply::Cancel:
      AnswerAndCheckEnabled(box, IDCANCEL, expected, session.main);
      break;
    case Reply::No:
      AnswerAndCheckEnabled(box, IDNO, expected, session.main);
      break;
    case Reply::Yes:
      if (CheckTrue(expected.name + " closes after Yes", Answer(box, IDYES)))
        AnswerBox(session, game, afterRetry, afterReply, number, last, timeout, answerLast);
      break;
    case Reply::Retry:
      if (CheckTrue(expected.name + " closes after Retry", Answer(box, IDRETRY)))
        AnswerBox(session, game, afterRetry, afterReply, number, last, timeout, answerLast);
      break;
    case Reply::RetryOnceLetGo:
      EndHolders(game);
      if (CheckTrue(expected.name + " closes after Retry", Answer(box, IDRETRY)))
        AnswerBox(session, game, afterRetry, afterReply, number, last, timeout, answerLast);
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
  // The browser gets an address of a host alone with the slash of its root path added.
  const std::string& forum = Release().forum;
  const bool hostAlone = forum.find('/', forum.find("://") + 3) == std::string::npos;
  CheckText(prefix + "the address is the forum's, whole", forum + (hostAlone ? "/" : ""),
            addresses.back());
}

// The memory figures are noted for the record only; the one thing that can fail is the time the
// window went unanswered, which must be below 5000 ms.
void ReportResponsiveness(const std::string& prefix, const Responsiveness& figures) {
  Note(prefix + "longest unanswered " + Format(figures.longestUnansweredMs) + " ms");
  Note(prefix + "peak working set " + Format(figures.peakWorkingSetMiB, "%.1f") + " MiB, idle " +
       Format(figures.idleWorkingSetMiB, "%.1f") + " MiB");
  Check(figures.longestUnansweredMs < kNotRespondingMs,
        prefix + "the main window never went unanswered as long as Windows takes for hung",
        "below " + Format(kNotRespondingMs) + " ms", Format(figures.longestUnansweredMs) + " ms");
}

// The buttons of the main window the player presses to start work.
const Press kWorkButtons[] = {Press::Install, Press::Remove, Press::Forum};

// The 取消 button of the main window while it is in sight, or nullptr.
HWND ShownCancelButton(HWND main) {
  for (HWND child : ChildrenInOrder(main))
    if (ClassOf(child) == "Button" && TextOf(child) == kCancelCaption && IsWindowVisible(child))
      return child;
  return nullptr;
}

// The 取消 button the work shows while it runs: a visible, enabled push button of the main
// window, the three buttons disabled meanwhile and no box yet. nullptr when it does not show.
HWND WaitForCancelButton(const Session& session, const std::string& prefix) {
  HWND cancel = nullptr;
  const auto shown = [&] { return (cancel = ShownCancelButton(session.main)) != nullptr; };
  if (!CheckTrue(prefix + "a " + kCancelCaption + " button shows while the work runs",
                 WaitUntil(shown, kAtOnce)))
    return nullptr;
  CheckTrue(prefix + "no box yet", FindVisibleBox(session.run.process.dwProcessId) == nullptr);
  const LONG type = GetWindowLongW(cancel, GWL_STYLE) & BS_TYPEMASK;
  CheckTrue(prefix + "the " + kCancelCaption + " button is a push button",
            type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON, Hex(static_cast<DWORD>(type)));
  CheckTrue(prefix + "the " + kCancelCaption + " button is enabled",
            IsWindowEnabled(cancel) != FALSE);
  // The app shows 取消 and disables the buttons one call after another; the driver may look in
  // between.
  const auto disabled = [&](Press press) {
    HWND button = GetDlgItem(session.main, static_cast<int>(press));
    return button && !IsWindowEnabled(button);
  };
  WaitUntil([&] { return std::all_of(std::begin(kWorkButtons), std::end(kWorkButtons), disabled); },
            kFocusTimeout);
  for (Press press : kWorkButtons)
    CheckTrue(prefix + TextOf(GetDlgItem(session.main, static_cast<int>(press))) +
                  " is disabled while the work runs",
              disabled(press));
  return cancel;
}

// Once the work is over: the three buttons take presses again, and 取消 is gone. The work thread
// ends a moment after the last box is answered, and the window then hears of it.
void CheckWorkButtonsBack(const Session& session, HWND cancel, const std::string& prefix) {
  for (Press press : kWorkButtons) {
    HWND button = GetDlgItem(session.main, static_cast<int>(press));
    // Each button gets its own wait, as the handler's return does not mean that the window has
    // already learned of the thread's end.
    CheckTrue(prefix + TextOf(button) + " is enabled again",
              WaitUntil([&] { return button && IsWindowEnabled(button); }, kHandledTimeout));
  }
  // Not waited for: by now the buttons are back, and 取消 is expected to have gone with them. Hidden
  // and destroyed both count.
  CheckTrue(prefix + "the " + kCancelCaption + " button is gone",
            !IsWindow(cancel) || !IsWindowVisible(cancel));
}

// What the driver notes of the app just before a press, to tell what the press brought.
struct BeforePress {
  int id = 0;
  int handled = 0;     // the button's commands the main window has handled
  size_t pressed = 0;  // the button's commands the main window was handed
  std::vector<HWND> shown;
  size_t opened = 0;
  std::vector<std::string> temporaries;
  std::map<std::string, std::string> tree;
};

std::vector<Fields> PressesOf(int id) {
  std::vector<Fields> presses;
  for (const Fields& press : ProbeEvents("pressed"))
    if (FieldOf(press, "id") == std::to_string(id)) presses.push_back(press);
  return presses;
}

BeforePress NoteBeforePress(const Session& session, const Game& game, const Step& step) {
  BeforePress before;
  before.id = step.press == Press::Space
                  ? FocusedControlId(session.main, session.run.process.dwThreadId)
                  : static_cast<int>(step.press);
  before.handled = HandledCommands(before.id);
  before.pressed = PressesOf(before.id).size();
  before.shown = Sorted(VisibleTopLevelWindows(session.run.process.dwProcessId));
  before.opened = AddressesOpened().size();
  before.temporaries = Temporaries(game);
  if (step.folderUnchanged) before.tree = Tree(game.directory);
  return before;
}

double MillisecondsSince(const LARGE_INTEGER& then) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - then.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

bool WorkButtonsBack(HWND main) {
  for (Press press : kWorkButtons)
    if (!IsWindowEnabled(GetDlgItem(main, static_cast<int>(press)))) return false;
  return ShownCancelButton(main) == nullptr;
}

// Answers a box with OK and clicks `next`'s button the moment the box has gone, looking without
// pause; then notes how long after the box the buttons were enabled with 取消 gone. The click is
// posted, which puts it in the window's queue at once, ahead of anything the app posts itself
// afterwards.
void AnswerAndPressAtOnce(const Session& session, HWND box, const std::string& name,
                          const Step& next, const std::string& prefix) {
  HWND button = GetDlgItem(session.main, static_cast<int>(next.press));
  if (!CheckTrue(prefix + "the button to press at once found",
                 next.press != Press::Space && button))
    return;
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  const DWORD closeBy = GetTickCount() + Scaled(kHandledTimeout);
  while (IsWindow(box) && IsWindowVisible(box) && static_cast<LONG>(GetTickCount() - closeBy) < 0)
    Sleep(0);
  LARGE_INTEGER gone;
  QueryPerformanceCounter(&gone);
  if (!CheckTrue(name + " closes after OK", !IsWindow(box) || !IsWindowVisible(box))) return;
  CheckTrue(prefix + TextOf(button) + " clicked at once",
            PostMessageA(button, BM_CLICK, 0, 0) != FALSE);
  const DWORD backBy = GetTickCount() + Scaled(kHandledTimeout);
  bool back = WorkButtonsBack(session.main);
  while (!back && static_cast<LONG>(GetTickCount() - backBy) < 0) {
    Sleep(0);
    back = WorkButtonsBack(session.main);
  }
  const double afterBox = MillisecondsSince(gone);
  if (back)
    Note(prefix + "the buttons were enabled, 取消 out of sight, " + Format(afterBox, "%.1f") +
         " ms after the box went");
}

// The window closed while the work runs: the app ends by itself, showing no box.
void CheckClosedMidway(Session& session, const std::string& prefix, int timeout) {
  const DWORD process = session.run.process.dwProcessId;
  // Posted and not sent, so that the driver does not block until the app has dealt with it and can
  // watch for boxes in the meantime.
  PostMessageW(session.main, WM_CLOSE, 0, 0);
  bool boxShown = false;
  const auto ended = [&] {
    // Once seen, a box stays noted, even if it has closed again by the next look or by the time
    // the process ends.
    boxShown = boxShown || FindVisibleBox(process) != nullptr;
    return !IsRunning(session.run);
  };
  if (CheckTrue(prefix + "the app ends by itself after WM_CLOSE", WaitUntil(ended, timeout))) {
    // Not 0, so if the exit code cannot be read the check fails instead of passing on the starting
    // value.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(session.run.process.hProcess, &code);
    CheckNumber(prefix + "exit code after WM_CLOSE", 0, code);
  }
  CheckTrue(prefix + "no box shown on the way out", !boxShown);
}

// Runs a step; `pressed`: what was noted before its press when the step before pressed it at once.
// Gives what was noted before the next step's press when this step pressed it at once.
std::optional<BeforePress> RunStep(Session& session, Game& game, const Step& step, int number,
                                   bool (*startAgain)(Session&), std::optional<BeforePress> pressed,
                                   const Step* next) {
  const std::string prefix = "step " + std::to_string(number) + ": ";
  Note(prefix + step.what);
  if (step.pressedAtOnce)
    CheckTrue(prefix + "pressed at once after the step before, preparing nothing",
              pressed && step.before.empty());
  bool ready = true;
  if (!pressed)
    for (const Before& before : step.before) ready &= Prepare(game, session, before);
  if (!ready) {
    Note(prefix + "not pressed: what it needs is not in place");
    EndHolders(game);
    return {};
  }
  const DWORD process = session.run.process.dwProcessId;
  const BeforePress before = pressed ? *pressed : NoteBeforePress(session, game, step);
  const int id = before.id;
  const auto handled = [&] { return HandledCommands(id) > before.handled; };
  const int workTimeout = step.workTimeout ? step.workTimeout : kHandledTimeout;
  ResponsivenessMonitor monitor(session.main, process);
  if (step.monitored)
    CheckTrue(prefix + "the main window watched, the app's memory read", monitor.Start());
  const DWORD pressedAt = GetTickCount();
  if (!pressed && !CheckTrue(prefix + "pressed", PressAs(session, step.press))) return {};
  if (step.letGoAfterPress >= 0) {
    PumpMessagesFor(step.letGoAfterPress);
    EndHolders(game);
  }
  HWND cancel = step.during == During::Nothing ? nullptr : WaitForCancelButton(session, prefix);
  if (cancel && step.during == During::Cancel) {
    // The window as the work shows it; it keeps changing, so as it is now.
    CheckTrue(prefix + "pictures of the work's progress",
              SaveChangingWindowPictures(session.work, std::to_string(number) + "-progress",
                                         session.main));
    CheckTrue(prefix + kCancelCaption + " pressed", ClickButton(session, cancel));
  }
  if (step.during == During::Close) {
    CheckClosedMidway(session, prefix, workTimeout);
    if (step.monitored) ReportResponsiveness(prefix, monitor.Stop());
    EndHolders(game);
    CheckFiles(game, step, before.temporaries, prefix);
    CheckTrue(prefix + "the app started again, its main window up", startAgain(session));
    return {};
  }

  if (step.endsApp) {
    DWORD code = STILL_ACTIVE;
    if (CheckTrue(prefix + "the app ends half-way",
                  WaitForExit(session.run, kHandledTimeout, code)))
      CheckNumber(prefix + "ended by the probe, as at a crash", E2E_ENDED_EXIT_CODE, code);
    EndHolders(game);
    CheckFiles(game, step, before.temporaries, prefix);
    CheckTrue(prefix + "the app started again, its main window up", startAgain(session));
    return {};
  }
  // The next step pressed at once: what this one leaves is checked while its last box is up,
  // since the next one's work may change it the moment the box goes.
  const bool nextAtOnce = next && next->pressedAtOnce;
  std::optional<BeforePress> beforeNext;
  const AnswerLast answerLast = [&](HWND box, const std::string& name) {
    EndHolders(game);
    CheckFiles(game, step, before.temporaries, prefix);
    beforeNext = NoteBeforePress(session, game, *next);
    AnswerAndPressAtOnce(session, box, name, *next, prefix);
  };
  if (step.box.name.empty()) {
    const bool atOnce = WaitUntil(handled, kAtOnce);
    CheckTrue(prefix + "handled at once", atOnce,
              std::to_string(GetTickCount() - pressedAt) + " ms");
    CheckTrue(prefix + "the main window stays enabled", IsWindowEnabled(session.main) != FALSE);
    PumpMessagesFor(Scaled(kSettle));
    CheckTrue(prefix + "no window of the app appears",
              Sorted(VisibleTopLevelWindows(process)) == before.shown);
    CheckTrue(prefix + "the main window is still enabled", IsWindowEnabled(session.main) != FALSE);
    if (step.press == Press::Forum) CheckForumOpened(before.opened, prefix);
  } else {
    AnswerBox(session, game, step.box, step.reply, number, step.afterRetry, workTimeout,
              nextAtOnce ? answerLast : AnswerLast(), step.afterRetryReply, step.lastBox);
    CheckTrue(prefix + "the button's handler returns after the last box",
              WaitUntil(handled, kHandledTimeout));
    if (!nextAtOnce) CheckTrue(prefix + "no other box follows", FindVisibleBox(process) == nullptr);
    if (cancel && !nextAtOnce) CheckWorkButtonsBack(session, cancel, prefix);
  }
  if (pressed) {
    // The press came the moment the box before had gone: the window was handed it with 取消 out
    // of sight.
    std::vector<Fields> presses;
    WaitUntil([&] { return (presses = PressesOf(id)).size() > before.pressed; }, kAtOnce);
    if (CheckTrue(prefix + "the main window was handed the press",
                  presses.size() > before.pressed)) {
      CheckText(prefix + "the button was enabled when the press came", "1",
                FieldOf(presses[before.pressed], "enabled"));
      CheckText(prefix + "取消 was out of sight when the press came", "0",
                FieldOf(presses[before.pressed], "cancel-shown"));
    }
  }
  if (step.monitored) ReportResponsiveness(prefix, monitor.Stop());
  if (step.folderUnchanged) {
    const std::map<std::string, std::string> tree = Tree(game.directory);
    Check(tree == before.tree, prefix + "the game directory is byte for byte as before the press",
          std::to_string(before.tree.size()) + " entries as they were",
          std::to_string(tree.size()) + " entries" + (tree == before.tree ? "" : ", changed"));
  }
  if (nextAtOnce) {
    CheckTrue(prefix + "its last box answered with OK, the next step pressed at once",
              beforeNext.has_value());
    return beforeNext;
  }
  // As a player closes the game before looking again.
  EndHolders(game);
  CheckFiles(game, step, before.temporaries, prefix);
  return {};
}

}  // namespace

const std::vector<Scenario>& ButtonScenarios() {
  // Built at the first call and never again. Release() must therefore already describe the release
  // to be tested, and the reference returned stays valid to the end of the program.
  static const std::vector<Scenario> scenarios = MakeButtonScenarios();
  return scenarios;
}

void RunSteps(const std::vector<Step>& steps, Session& session, bool (*startAgain)(Session&)) {
  Game game;
  game.directory = session.game;
  std::vector<std::pair<std::string, std::string>> sources = {
      {Release().archiveName, Release().archive},
      {Release().gameExecutableName, Release().gameExecutable}};
  for (const ReleaseFile& file : Release().files) sources.push_back({file.name, file.source});
  bool read = true;
  for (const auto& [name, source] : sources)
    read = read && ReadBytes(source, game.payloads[Lower(name)]) && !PayloadOf(game, name).empty();
  if (!CheckTrue("the files the release installs read", read)) return;
  std::optional<BeforePress> pressed;
  for (size_t i = 0; i < steps.size(); ++i)
    pressed = RunStep(session, game, steps[i], static_cast<int>(i + 1), startAgain,
                      std::move(pressed), i + 1 < steps.size() ? &steps[i + 1] : nullptr);
  EndHolders(game);
  RestoreBrowsers();
  // The scenarios after this one find the game's overrides as Wine has them by itself.
  for (const std::string& dll : game.playersOverrides)
    CheckTrue("the player's override of " + dll + " taken away", DeleteDllOverride(dll));
}
