// A release that keeps originals: installation keeps what it replaces, removal gives it back,
// whatever the folder held, whatever changed between them, and wherever the process ended.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/sha256.h"
#include "patch/elevation.h"
#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Folder = std::map<std::string, std::string>;

// The Chinese messages below spell this folder name out again, in the box that leaves an updated
// executable alone and in kKeepTheOriginals, so a rename has to reach those literals too.
const char kKeptFolder[] = "OptionsPatch.originals";
const std::string kRecord = std::string(kKeptFolder) + "\\record.txt";
const std::string kKeptArchive = std::string(kKeptFolder) + "\\patch.xp3";
const std::string kKeptExecutable = std::string(kKeptFolder) + "\\Tarnwick.exe";

// These three contents have to differ from one another and from the release's own files, because
// tests tell by the bytes whose file lies at a name. Folders are compared exactly, so the \r\n
// inside the archive has to come back unchanged as well.
const std::string kOriginalExecutable = "MZ the game as the player bought it";
const std::string kOfficialArchive = "XP3\r\n the game's own update archive";
const std::string kUpdatedExecutable = "MZ the game after its own update to 1.02";

// Tests compare whole lists of boxes, so the order and number of boxes count as much as their
// wording.
const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};
const FakeBox kNotInstalled = {"您还没有安装汉化", FakeBoxKind::Information, "错误", false};
// Ends in a colon with no line break; each file listed after it brings its own leading "\n". The
// text still opens with the success sentence: leaving a changed file alone is reported as
// information, not as a failed removal.
const std::string kLeftAloneLead =
    "汉化卸载成功，感谢使用！\n\n以下文件在安装汉化之后又被改动过（可能是游戏更新了，"
    "或是您换过这些文件），为了不丢失这些改动，本程序没有还原或删除它们：";

// `lines` has to start with "\n", as in "\npatch.xp3", or the first name would run on after the
// colon of the lead.
FakeBox RemovedLeavingAlone(const std::string& lines) {
  return {kLeftAloneLead + lines, FakeBoxKind::Information, "成功", false};
}

// Returned by value, so a test can alter its own copy before handing it to ResetFake, as the tests
// of the elevated arguments and of letter case do.
TestRelease KeepingRelease() {
  TestRelease release = ThisGameRelease();
  release.spec.output = "OptionsPatch.exe";
  release.spec.keepOriginals = true;
  return release;
}

// Built at the first call and kept for the whole run, so the reference stays valid and the release
// is not rebuilt for each comparison.
const std::string& Archive() {
  static const std::string bytes = KeepingRelease().archive;
  return bytes;
}
const std::string& Executable() {
  static const std::string bytes = KeepingRelease().gameExecutable;
  return bytes;
}

// Lower-case digits, high half of the byte first: 0xA5 gives 0xA5 >> 4 = 10, 'a', then 0xA5 & 0xF
// = 5, '5'. A SHA-256 digest comes out as 64 characters. Records are compared as text, so the
// letter case matters here.
std::string Hex(const std::string& content) {
  Sha256 hash;
  hash.Update(content.data(), content.size());
  std::string hex;
  for (std::uint8_t byte : hash.Finish()) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 0xF];
  }
  return hex;
}

// The record of a folder where installation kept `kept` (name → original) and wrote both files,
// or only those it kept.
std::string RecordOf(const Folder& kept, bool bothWritten = true) {
  std::string record;
  // The order is part of the expectation, since the result is compared with the record character
  // by character: the archive's lines come before the executable's, and for each file "kept" comes
  // before "wrote".
  for (const auto& [name, payload] :
       {std::pair{"patch.xp3", Archive()}, std::pair{"Tarnwick.exe", Executable()}}) {
    // With bothWritten false, a file that is not in `kept` gets no line at all.
    // RecordOf({{"Tarnwick.exe", …}}, false) is therefore two lines, while the same call with true
    // gives three, the extra one being the archive's "wrote".
    if (!bothWritten && !kept.count(name)) continue;
    // The two digests describe different contents: "kept" has that of the original put aside,
    // "wrote" that of the release's payload that took its place.
    if (kept.count(name)) record += "kept " + Hex(kept.at(name)) + " " + name + "\n";
    record += "wrote " + Hex(payload) + " " + name + "\n";
  }
  return record;
}

// A game folder with the marker and these files.
Folder GameFolder(Folder files) {
  // The map is taken by value, so adding the marker does not alter the caller's folder.
  files["extrans.dll"] = "MZ engine plugin";
  return files;
}

void Start(const Folder& files) {
  // The reset comes first because it prepares the fake for this release; the files are laid on
  // top. Folders are not set here: a test that starts with an originals folder already in place
  // has to fill fake.directories itself.
  ResetFake(KeepingRelease());
  fake.files = files;
}

// Runs a click to its end, or until the process ends in the middle; true when it ended.
bool Ended(void (*click)()) {
  // The fake ends the process by throwing FakeProcessEnd, which unwinds out of the click and
  // leaves fake.files as they stood at that moment. The exit code is checked so that some other
  // ending is not taken for the planned interruption.
  try {
    click();
  } catch (const FakeProcessEnd& end) {
    EXPECT_EQ(end.exitCode, kFakeCrash);
    return true;
  }
  return false;
}

// Gives the conditional expression in the test below an operand of the set's type; a bare {}
// cannot stand there.
std::set<std::string> NoFolders() { return {}; }

// One row is one run: install, perhaps install again, change the folder, remove. `before` and
// `after` leave out the originals folder, whose contents the test adds from `kept` and `leftKept`.
// In `between`, a content overwrites the file and an empty optional deletes it.
struct FolderCase {
  const char* what;
  Folder before;                                              // what the game folder holds
  bool installTwice;                                          // a second install before removal
  std::map<std::string, std::optional<std::string>> between;  // changed or gone after install
  Folder kept;      // what installation keeps, by the file's name
  Folder after;     // the folder after removal, the originals folder aside
  Folder leftKept;  // what stays in the originals folder after removal, by name
  FakeBox removedBox;
};

// Walks the combinations of what stood at the two names before and what happened to them since.
// The files differ where nothing was replaced: an archive written to an empty name is deleted at
// removal, but an executable written to an empty name stays.
TEST(KeepOriginals, InstallationKeepsWhatItReplacesAndRemovalGivesItBack) {
  const FolderCase cases[] = {
      {"an original executable",
       GameFolder({{"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {},
       {{"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"Tarnwick.exe", kOriginalExecutable}}),
       {},
       kRemoved},
      {"an official patch.xp3, no executable",
       GameFolder({{"patch.xp3", kOfficialArchive}}),
       false,
       {},
       {{"patch.xp3", kOfficialArchive}},
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", Executable()}}),
       {},
       kRemoved},
      {"both",
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {},
       {{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       {},
       kRemoved},
      {"a second install keeps nothing new",
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       true,
       {},
       {{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       {},
       kRemoved},
      {"nothing to keep: the archive goes, the executable stays",
       GameFolder({}),
       false,
       {},
       {},
       GameFolder({{"Tarnwick.exe", Executable()}}),
       {},
       kRemoved},
      {"the game updated its executable after installation",
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {{"Tarnwick.exe", kUpdatedExecutable}},
       {{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kUpdatedExecutable}}),
       {{"Tarnwick.exe", kOriginalExecutable}},
       RemovedLeavingAlone(
           "\nTarnwick.exe（安装汉化前的原文件仍保存在“OptionsPatch.originals”文件夹中）")},
      {"the player replaced the archive, of which nothing was kept",
       GameFolder({{"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {{"patch.xp3", "XP3 the player's own"}},
       {{"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"patch.xp3", "XP3 the player's own"}, {"Tarnwick.exe", kOriginalExecutable}}),
       {},
       RemovedLeavingAlone("\npatch.xp3")},
      {"the archive is gone, the executable's original kept",
       GameFolder({{"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {{"patch.xp3", std::nullopt}},
       {{"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"Tarnwick.exe", kOriginalExecutable}}),
       {},
       kRemoved},
      {"both files gone: the originals come back",
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       false,
       {{"patch.xp3", std::nullopt}, {"Tarnwick.exe", std::nullopt}},
       {{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}},
       GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}}),
       {},
       kRemoved},
  };
  for (const FolderCase& c : cases) {
    Start(c.before);
    HandleInstallClicked();
    if (c.installTwice) HandleInstallClicked();
    // The expected folder is built from the starting one, and is the same after one install or
    // two: the second must not take the release's own files for originals and keep them over the
    // true ones.
    Folder installed = c.before;
    installed["patch.xp3"] = Archive();
    installed["Tarnwick.exe"] = Executable();
    // Both "wrote" lines are expected even when `kept` is empty, so the record and its folder
    // exist after every install in this table. That is why the next check on directories needs no
    // exception.
    installed[kRecord] = RecordOf(c.kept);
    for (const auto& [name, original] : c.kept)
      installed[std::string(kKeptFolder) + "\\" + name] = original;
    EXPECT_EQ(fake.files, installed) << c.what;
    EXPECT_EQ(fake.directories, std::set<std::string>{kKeptFolder}) << c.what;

    // Changes the folder behind the program's back, between the two clicks, the way a game update
    // or the player would.
    for (const auto& [name, content] : c.between) {
      if (content)
        fake.files[name] = *content;
      else
        fake.files.erase(name);
    }
    HandleUninstallClicked();
    Folder removed = c.after;
    for (const auto& [name, original] : c.leftKept)
      removed[std::string(kKeptFolder) + "\\" + name] = original;
    // The record survives removal just as long as an original does, and is cut down to that file's
    // lines. For the updated executable this leaves its "kept" and "wrote" lines, while the
    // archive, given back, is no longer mentioned.
    if (!c.leftKept.empty()) removed[kRecord] = RecordOf(c.leftKept, false);
    EXPECT_EQ(fake.files, removed) << c.what;
    EXPECT_EQ(fake.directories,
              c.leftKept.empty() ? NoFolders() : std::set<std::string>{kKeptFolder})
        << c.what;
    const FakeBox installedBox = kInstalled;
    // Round brackets pick the constructor taking a count, so this is one success box per install.
    // The removal's box is added after them, in the order the clicks were made.
    std::vector<FakeBox> boxes(c.installTwice ? 2 : 1, installedBox);
    boxes.push_back(c.removedBox);
    EXPECT_EQ(fake.boxes, boxes) << c.what;
  }
}

// The first half leaves nothing behind, so the second removal has no trace to go by. In the second
// half the updated executable keeps its original in the folder, and each further click finds the
// same situation and reports it the same way.
TEST(KeepOriginals, ASecondRemovalFindsNothingInstalledUnlessAnOriginalStays) {
  Start(GameFolder({{"Tarnwick.exe", kOriginalExecutable}}));
  HandleInstallClicked();
  HandleUninstallClicked();
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved, kNotInstalled}));

  Start(GameFolder({{"Tarnwick.exe", kOriginalExecutable}}));
  HandleInstallClicked();
  fake.files["Tarnwick.exe"] = kUpdatedExecutable;
  HandleUninstallClicked();
  HandleUninstallClicked();
  // Asserted rather than expected, because the next line indexes the third box and would read past
  // the end of a shorter list.
  ASSERT_EQ(fake.boxes.size(), 3u);
  EXPECT_EQ(fake.boxes[2], fake.boxes[1]) << "the original still stays, and the box says so again";
  EXPECT_EQ(fake.files.at(kKeptExecutable), kOriginalExecutable);
}

// The official archive lies at the very name this release writes to, with no originals folder
// beside it. A file at that name is not enough to count as an installation; its content has to be
// the release's.
TEST(KeepOriginals, AnArchiveThatIsNotOursIsNeverRemoved) {
  Start(GameFolder({{"patch.xp3", kOfficialArchive}}));
  HandleUninstallClicked();
  EXPECT_EQ(fake.files, GameFolder({{"patch.xp3", kOfficialArchive}}));
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kNotInstalled});
}

TEST(KeepOriginals, ReinstallingOverAnUpdatedGameKeepsTheUpdateInsteadOfLosingIt) {
  Start(GameFolder({{"Tarnwick.exe", kOriginalExecutable}}));
  HandleInstallClicked();
  fake.files["Tarnwick.exe"] = kUpdatedExecutable;
  HandleInstallClicked();
  EXPECT_EQ(fake.files.at(kKeptExecutable), kUpdatedExecutable);
  HandleUninstallClicked();
  EXPECT_EQ(fake.files, GameFolder({{"Tarnwick.exe", kUpdatedExecutable}}));
  EXPECT_TRUE(fake.directories.empty());
}

// Depends on the content strings above being initialised first. Globals of one source file are
// initialised in the order they are written, so this must stay below them.
const Folder kBothOriginals =
    GameFolder({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}});

// Describes files alone. A test that starts from this state also sets fake.directories to
// {kKeptFolder}, or the fake would hold files in a folder it does not know.
Folder InstalledOverBoth() {
  Folder installed = kBothOriginals;
  installed["patch.xp3"] = Archive();
  installed["Tarnwick.exe"] = Executable();
  installed[kKeptArchive] = kOfficialArchive;
  installed[kKeptExecutable] = kOriginalExecutable;
  installed[kRecord] =
      RecordOf({{"patch.xp3", kOfficialArchive}, {"Tarnwick.exe", kOriginalExecutable}});
  return installed;
}

// Every point an install can end at, then the install again: installed as if never interrupted.
// And removal straight after the interrupted install: the folder as it was before.
TEST(KeepOriginals, AnInstallEndedAfterAnyStepEndsRightWhenRunAgainOrRemoved) {
  // Counts the interruptions that did happen. Without it a fake that never ended the process would
  // leave the loop at once, with nothing tested and nothing failed.
  int points = 0;
  // Has no upper bound of its own: `after` grows until the click makes fewer changes than that,
  // runs to its end and breaks the loop. A new step in the installation is thus covered without
  // touching the test.
  for (int after = 1;; ++after) {
    Start(kBothOriginals);
    fake.endAfterChanges = after;
    if (!Ended(HandleInstallClicked)) break;
    ++points;
    // Zero switches the planned end off. Left in place, it could strike the repeated install or
    // the removal.
    fake.endAfterChanges = 0;
    // Taken before anything else runs, because two different ways on are tried from this same
    // half-finished state.
    const Folder interrupted = fake.files;
    const std::set<std::string> folders = fake.directories;
    HandleInstallClicked();
    EXPECT_EQ(fake.files, InstalledOverBoth()) << "ended after change " << after;
    // The interrupted run showed no box, since it ended before it could report; the one success
    // box comes from the repeated install.
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << after;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << after;
    EXPECT_TRUE(fake.directories.empty()) << after;

    // Back to the half-finished state. The boxes are emptied as well, having gathered those of the
    // first way on.
    fake.files = interrupted;
    fake.directories = folders;
    fake.boxes.clear();
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << "removed after change " << after;
    EXPECT_TRUE(fake.directories.empty()) << after;
    // The expected answer is a removal, not "not installed", from the very first change on:
    // whatever an interrupted install leaves behind has to count as something to remove.
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kRemoved}) << after;
  }
  // The folder, two copies, the record (written once for both), two files at the least.
  EXPECT_GE(points, 6);
}

// Every point a removal can end at, then removal again, or installation and removal: the folder
// as it was before the first installation.
TEST(KeepOriginals, ARemovalEndedAfterAnyStepEndsRightWhenRunAgain) {
  int points = 0;
  for (int after = 1;; ++after) {
    Start(kBothOriginals);
    HandleInstallClicked();
    // Drops the box of the complete installation, so that the lists below hold what the removal
    // and the later clicks show.
    fake.boxes.clear();
    // The limit is a running total since the reset, and the installation has already used part of
    // it. If that took 6 changes, after = 1 ends the removal at change 7. The test above needs no
    // such offset, as it interrupts the first click.
    fake.endAfterChanges = fake.changes + after;
    if (!Ended(HandleUninstallClicked)) break;
    ++points;
    fake.endAfterChanges = 0;
    const Folder interrupted = fake.files;
    const std::set<std::string> folders = fake.directories;
    // Only the folder's own removal is the last step; before it, removal has work left.
    const FakeBox expected = folders.empty() ? kNotInstalled : kRemoved;
    // Goes on from wherever the first removal stopped, where one file may be given back and the
    // other not. An original already back in place has to be recognised, not reported as changed
    // by the player.
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << "ended after change " << after;
    EXPECT_TRUE(fake.directories.empty()) << after;
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{expected}) << after;

    fake.files = interrupted;
    fake.directories = folders;
    fake.boxes.clear();
    // The other way on from the same state: installing over a half-removed folder has to keep the
    // true originals again, including one that was already back in place and whose copy was gone.
    HandleInstallClicked();
    EXPECT_EQ(fake.files, InstalledOverBoth()) << "installed after change " << after;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << "installed and removed after change " << after;
    EXPECT_TRUE(fake.directories.empty()) << after;
    EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved})) << after;
  }
  // Two files back, the record, the folder at the least.
  EXPECT_GE(points, 4);
}

// Each of these four remedies belongs to one kind of fault, and the cases below check that the
// right one is shown: in use for a file that cannot be read, read-only for a refused write in an
// ordinary folder, then a full disk, then a protected folder.
const std::string kInUse = "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
const std::string kReadOnly =
    "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program Files）中，"
    "请右键点击本程序，选择“以管理员身份运行”。";
const std::string kDiskFull = "磁盘空间不足。请清理出足够的空间，然后再试一次。";
// Tells the player to press retry, and that press is what starts the elevated run in the
// protected-folder cases.
const std::string kProtected =
    "游戏位于受保护的文件夹（例如 Program Files）中，需要管理员权限才能修改其中的文件。"
    "请点击“重试”，以管理员身份完成（Windows 会请您确认）。";

// One entry is a blank line, the name, the reason and the remedy. Entries are joined by plain
// concatenation, and the leading blank line of each separates it from the one before.
std::string Failure(const std::string& name, const std::string& reason, const std::string& remedy) {
  return "\n\n" + name + "\n原因：" + reason + "\n" + remedy;
}

// The Retry kind is what makes the box a question; the next value in fake.retries is the player's
// answer to it.
FakeBox InstallFailed(const std::string& failures) {
  return {"汉化没有安装完整，以下文件未能写入：" + failures, FakeBoxKind::Retry, "安装失败", false};
}

FakeBox RemovalFailed(const std::string& failures) {
  return {"汉化没有卸载完整，以下文件未能还原或删除：" + failures, FakeBoxKind::Retry, "卸载失败",
          false};
}

// Installation over the official archive and the original executable, then removal, each meeting
// a fault; the player answers the boxes.
struct FaultCase {
  // Paths are relative to the game folder, and a copy in the originals folder can be made to fail
  // apart from the file it came from. The retry lists are answers in order; where they run out,
  // the player gives up, as in the case of the running game, whose failure box appears once.
  const char* what;
  std::map<std::string, FakeFailure> installWrites;
  std::set<std::string> unreadable;
  std::vector<bool> installRetries;
  Folder installed;
  std::map<std::string, FakeFailure> removalWrites;
  // Applies to the removal alone; the installation before it runs in an ordinary folder.
  bool protectedFolder;
  std::vector<bool> removalRetries;
  Folder removed;
  std::vector<FakeBox> boxes;
  std::vector<std::string> elevatedRuns;
};

// Holds one rule through every fault: an original is either still at its name or in the originals
// folder. A copy that cannot be made stops that file from being overwritten, and a file that
// cannot be given back leaves its copy and record lines in place. The other file goes ahead
// regardless.
TEST(KeepOriginals, KeepingAndGivingBackMeetTheFaultsOfEveryWrite) {
  // The archive could not be put aside, so it stays untouched at its name, has no copy and no line
  // in the record. The executable, handled apart from it, is fully installed.
  Folder archiveNotKept = InstalledOverBoth();
  archiveNotKept["patch.xp3"] = kOfficialArchive;
  archiveNotKept.erase(kKeptArchive);
  archiveNotKept[kRecord] = RecordOf({{"Tarnwick.exe", kOriginalExecutable}}, false);
  // The mirror image: the executable is the one left as it was, and the archive is installed.
  Folder executableHeld = InstalledOverBoth();
  executableHeld["Tarnwick.exe"] = kOriginalExecutable;
  executableHeld.erase(kKeptExecutable);
  executableHeld[kRecord] = RecordOf({{"patch.xp3", kOfficialArchive}}, false);
  // The last value limits the fault to one write. That is why a retry gets through in the first
  // case, while the case of the player giving up leaves the value out and the write stays refused.
  const FakeFailure full = {FileFault::DiskFull, "full", 1};
  const FaultCase cases[] = {
      {"no room to keep the official archive, then room",
       {{kKeptArchive, full}},
       {},
       {true},
       InstalledOverBoth(),
       {},
       false,
       {},
       kBothOriginals,
       {InstallFailed(Failure(kKeptArchive, "full", kDiskFull)), kInstalled, kRemoved},
       {}},
      {"no room to keep the official archive: it is not written over",
       {{kKeptArchive, full}},
       {},
       {false},
       archiveNotKept,
       {},
       false,
       {},
       kBothOriginals,
       {InstallFailed(Failure(kKeptArchive, "full", kDiskFull)), kRemoved},
       {}},
      {"the running game holds its executable: nothing of it is touched",
       {},
       {"Tarnwick.exe"},
       {},
       executableHeld,
       {},
       false,
       {},
       kBothOriginals,
       {InstallFailed(Failure("Tarnwick.exe", "cannot be read", kInUse)), kRemoved},
       {}},
      {"a read-only executable refuses its original, then lets it back",
       {},
       {},
       {},
       InstalledOverBoth(),
       {{"Tarnwick.exe", {FileFault::DeniedOrReadOnly, "denied", 1}}},
       false,
       {true},
       kBothOriginals,
       {kInstalled, RemovalFailed(Failure("Tarnwick.exe", "denied", kReadOnly)), kRemoved},
       {}},
      {"the player gives up on a read-only executable: its original stays kept",
       {},
       {},
       {},
       InstalledOverBoth(),
       {{"Tarnwick.exe", {FileFault::DeniedOrReadOnly, "denied"}}},
       false,
       {false},
       [] {
         // Half removed: the archive is back and its copy gone, while the executable is still the
         // release's, with its original kept and its two lines in the record, so that a later
         // removal can finish.
         Folder left = InstalledOverBoth();
         left["patch.xp3"] = kOfficialArchive;
         left.erase(kKeptArchive);
         left[kRecord] = RecordOf({{"Tarnwick.exe", kOriginalExecutable}}, false);
         return left;
       }(),
       {kInstalled, RemovalFailed(Failure("Tarnwick.exe", "denied", kReadOnly))},
       {}},
      {"a protected folder gives the originals back as administrator",
       {},
       {},
       {},
       InstalledOverBoth(),
       {},
       true,
       {true},
       kBothOriginals,
       {kInstalled,
        RemovalFailed(Failure("patch.xp3", "access denied", kProtected) +
                      Failure("Tarnwick.exe", "access denied", kProtected)),
        kRemoved},
       {"--elevated remove 0 1"}},
  };
  for (const FaultCase& c : cases) {
    Start(kBothOriginals);
    fake.failingWrites = c.installWrites;
    fake.unreadable = c.unreadable;
    fake.retries = c.installRetries;
    HandleInstallClicked();
    EXPECT_EQ(fake.files, c.installed) << c.what;
    // The game has been closed by now, so its executable can be read again.
    fake.unreadable.clear();
    // Replaces the installation's faults rather than adding to them, so nothing meant for the
    // first click carries over into the second.
    fake.failingWrites = c.removalWrites;
    fake.protectedFolder = c.protectedFolder;
    fake.retries = c.removalRetries;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, c.removed) << c.what;
    // Covers both clicks in one list, since the boxes are not emptied between them.
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
    EXPECT_EQ(fake.elevatedRuns, c.elevatedRuns) << c.what;
  }
}

// Both files fail for the same reason and share one box, and a single retry sends both to one
// elevated run. The numbers in its arguments are the files' places in the release: 0 the archive,
// 1 the executable.
TEST(KeepOriginals, AProtectedFolderKeepsTheOriginalsAsAdministrator) {
  Start(kBothOriginals);
  fake.protectedFolder = true;
  fake.retries = {true};
  HandleInstallClicked();
  EXPECT_EQ(fake.files, InstalledOverBoth());
  EXPECT_EQ(fake.elevatedRuns, std::vector<std::string>{"--elevated install 0 1"});
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{
                            InstallFailed(Failure("patch.xp3", "access denied", kProtected) +
                                          Failure("Tarnwick.exe", "access denied", kProtected)),
                            kInstalled}));
}

// The elevated run takes its work from a command line, so the parser refuses what this release
// would not ask for. Where no originals are kept, removal has nothing to do to the executable, and
// a request that names it is turned down whole, even when file 0 in the same request would be
// fine.
TEST(KeepOriginals, TheElevatedRunMayGiveBackTheExecutableOnlyWhereOriginalsAreKept) {
  for (bool keeps : {false, true}) {
    TestRelease release = KeepingRelease();
    release.spec.keepOriginals = keeps;
    ResetFake(release);
    for (const char* arguments : {"--elevated remove 1", "--elevated remove 0 1"}) {
      // Starts out empty each time, so that nothing read from one command line is left over for
      // the next.
      ElevatedRequest request = {};
      EXPECT_EQ(ParseArguments(arguments, request), keeps) << arguments;
    }
    ElevatedRequest request = {};
    EXPECT_TRUE(ParseArguments("--elevated remove 0", request));
  }
}
// A record a person opened and saved again, or another program rewrote, still reads.
TEST(OriginalsRecord, ReadsAsAnEditorMaySaveItAgain) {
  // The cast matters: toupper is undefined for a negative value other than EOF, which a plain char
  // above 127 can be. The record here is ASCII, so words, digests and file names all change.
  const auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
  };
  // Puts `end` in place of each line break. With " \t\n" every line gets trailing blanks, and with
  // "\n\n" an empty line follows each one.
  const auto lineEnds = [](const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
  };
  const std::string record = InstalledOverBoth().at(kRecord);
  const std::pair<const char*, std::string> forms[] = {
      {"CRLF line ends", lineEnds(record, "\r\n")},
      {"a byte order mark", "\xEF\xBB\xBF" + record},
      {"upper-case digests and words", upper(record)},
      {"blank lines", "\n\n" + lineEnds(record, "\n\n") + "\r\n  \n"},
      {"blanks around and between", lineEnds(record, " \t\n") + "\t"},
      {"no last line end", record.substr(0, record.size() - 1)},
      {"a name in other letter case",
       [&] {
         // rfind picks the last mention, the one in the executable's "wrote" line, and 12 is the
         // length of the name. The "kept" line stays as it was, so the two lines have to be
         // matched as one file although they spell it differently.
         std::string text = record;
         text.replace(text.rfind("Tarnwick.exe"), 12, "TARNWICK.EXE");
         return text;
       }()},
  };
  for (const auto& [what, text] : forms) {
    Start(kBothOriginals);
    HandleInstallClicked();
    // Swaps in the altered text after a real installation, so everything else in the folder is as
    // the program left it.
    fake.files[kRecord] = text;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << what;
    EXPECT_TRUE(fake.directories.empty()) << what;
    EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved})) << what;
  }
}

// A record that names a file and its folder in another letter case, beyond ASCII too, is this
// release's all the same: NTFS takes the names for the same.
TEST(OriginalsRecord, MatchesNamesAndFoldersInNtfsLetterCase) {
  // The release is extended in two lists that go together by position: the file's description in
  // spec.files and its content in fileContents. Adding to one without the other would shift or
  // lose the content.
  TestRelease release = KeepingRelease();
  release.spec.files.push_back({"tea", "Ǆir\\čaj.txt", Removal::kDelete});
  release.fileContents.push_back("green tea");
  ResetFake(release);
  fake.files = GameFolder({});
  HandleInstallClicked();
  ASSERT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled});
  ASSERT_EQ(fake.files.at("Ǆir\\čaj.txt"), "green tea");
  std::string record = fake.files.at(kRecord);
  // Ǆ, ǅ and ǆ are the upper, title and lower case of a single letter, so folding ASCII alone
  // would not match these names. The second pair alters the "made" line, by which the record
  // remembers a folder the installation created; if it went unmatched, that folder would stay
  // behind.
  for (const auto& [written, saved] :
       {std::pair<std::string, std::string>{"Ǆir\\čaj.txt", "ǆIR\\ČAJ.txt"},
        {"made Ǆir", "made ǅIR"}}) {
    const size_t at = record.find(written);
    // Stops the test before the replacement, as std::string::replace throws when given npos for a
    // position.
    ASSERT_NE(at, std::string::npos) << written << " in " << record;
    record.replace(at, written.size(), saved);
  }
  fake.files[kRecord] = record;
  HandleUninstallClicked();
  // The game's program, which replaced nothing, stays.
  EXPECT_EQ(fake.files, GameFolder({{"Tarnwick.exe", Executable()}}));
  EXPECT_TRUE(fake.directories.empty());
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved}));
}

// Two different findings: this one for a text that breaks the record's form or contradicts itself,
// the next for a record that is absent, empty or silent about a copy lying in the folder.
const std::string kDamagedRecord = "这个记录文件已损坏，读不懂其中的内容。";
const std::string kRecordLostTrack =
    "这个记录文件不见了、是空的，或是没有记下文件夹中保存的原文件。";
const std::string kKeepTheOriginals =
    "为了不丢失游戏的原文件，本程序没有还原或删除任何文件。如果您有这个记录文件的备份，"
    "请把它放回原处，然后再试一次；如果没有，请把“OptionsPatch.originals”文件夹移到游戏目录以外"
    "的地方保存好（其中的文件是游戏的原文件，需要时可以手动复制回游戏目录），然后再试一次。";

// A record that cannot be trusted, read by removal and by installation alike: nothing is given
// back, no copy deleted, nothing written; the box names the record in its folder, once.
TEST(OriginalsRecord, AnUntrustedRecordGivesNothingBackAndDeletesNoCopy) {
  const std::string record = InstalledOverBoth().at(kRecord);
  // Searching from position 1 skips the "kept" at the very start and finds the executable's. The
  // text runs on to the end of the record, which is why its first '\n' is used below to measure
  // that one line.
  const std::string keptExecutableLine = record.substr(record.find("kept ", 1));
  // An empty optional means no record file. The whole record is 80 + 81 + 83 + 84 = 328
  // characters, so the cut at 164 ends three characters into the third line, at "kep". Other rows
  // have a digest of 40 digits, one with letters beyond f, an unknown word, a missing name, and a
  // null character inside the first digest. The last row still reads well but has lost the
  // executable's "kept" line, so it no longer accounts for that copy.
  const std::pair<std::optional<std::string>, std::string> records[] = {
      {record.substr(0, record.size() / 2), kDamagedRecord},  // cut short in a line
      {"kept " + record.substr(5, 40) + "\n" + record, kDamagedRecord},
      {record + "removed everything\n", kDamagedRecord},
      {record + "kept " + std::string(64, 'g') + " Tarnwick.exe\n", kDamagedRecord},
      {record + "wrote " + std::string(64, '0') + " patch.xp3\n", kDamagedRecord},  // disagrees
      {record + "kept " + Hex("x") + "\n", kDamagedRecord},                         // no name
      {std::string(record).replace(10, 1, std::string(1, '\0')), kDamagedRecord},
      {std::nullopt, kRecordLostTrack},
      {"", kRecordLostTrack},
      {"\r\n\r\n", kRecordLostTrack},
      {std::string(record).erase(record.find("kept ", 1), keptExecutableLine.find('\n') + 1),
       kRecordLostTrack},
  };
  for (const auto& [text, reason] : records) {
    const std::string what = text ? "record " + testing::PrintToString(*text) : "no record";
    for (void (*click)() : {HandleUninstallClicked, HandleInstallClicked}) {
      // Set up anew for each click, so that the installation does not inherit what the removal
      // did.
      Start(InstalledOverBoth());
      fake.directories = {kKeptFolder};
      if (text)
        fake.files[kRecord] = *text;
      else
        fake.files.erase(kRecord);
      // Taken after the record was spoilt, so the check also shows that the bad record itself is
      // neither mended nor deleted.
      const Folder before = fake.files;
      fake.retries = {true};  // the player tries again without mending it
      click();
      EXPECT_EQ(fake.files, before) << what;
      EXPECT_EQ(fake.directories, std::set<std::string>{kKeptFolder}) << what;
      const std::string failure = Failure(kRecord, reason, kKeepTheOriginals);
      const FakeBox box =
          click == HandleInstallClicked ? InstallFailed(failure) : RemovalFailed(failure);
      // Two equal boxes: the first is answered with retry and the record is read again, the second
      // finds no answer left and ends the click.
      EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{box, box})) << what;
    }
  }
}

// The refusal has to be without lasting effect: the first removal changes nothing, so with the
// right record back the second one has all it needs.
TEST(OriginalsRecord, PuttingTheRecordBackLetsRemovalFinish) {
  Start(InstalledOverBoth());
  fake.directories = {kKeptFolder};
  const std::string record = fake.files.at(kRecord);
  fake.files[kRecord] = "damaged";
  HandleUninstallClicked();
  fake.files[kRecord] = record;
  HandleUninstallClicked();
  EXPECT_EQ(fake.files, kBothOriginals);
  EXPECT_TRUE(fake.directories.empty());
  EXPECT_EQ(fake.boxes.back(), kRemoved);
}

// A copy the record does not claim goes only where its file holds exactly its bytes (an install
// that ended before recording it); any other stays, and so does the folder.
TEST(OriginalsRecord, AnUnclaimedCopyGoesOnlyWhereItsFileHoldsItsBytes) {
  // There is no record, yet this is not the lost record of the table above. There the release's
  // file had already taken the place of the original and the copy was the last one; here
  // Tarnwick.exe still holds the same bytes, so no original depends on the copy.
  Start(
      GameFolder({{"Tarnwick.exe", kOriginalExecutable}, {kKeptExecutable, kOriginalExecutable}}));
  fake.directories = {kKeptFolder};
  HandleInstallClicked();
  HandleUninstallClicked();
  EXPECT_EQ(fake.files, GameFolder({{"Tarnwick.exe", kOriginalExecutable}}));
  EXPECT_TRUE(fake.directories.empty());
}

// An earlier version of the patch installed a file this release no longer carries: removal gives
// back what the record says of it all the same, and never reaches outside the game's folder.
TEST(OriginalsRecord, WhatAnEarlierVersionInstalledIsGivenBackToo) {
  // Three stages of patch2.xp3, a name the current release does not write: what the older version
  // installed, what it had replaced, and what someone put there later.
  const std::string old = "XP3 the older version's archive", theirs = "XP3 the player's archive",
                    changed = "XP3 changed since";
  const std::string kept = "kept " + Hex(theirs) + " patch2.xp3\n",
                    wrote = "wrote " + Hex(old) + " patch2.xp3\n";
  const std::string copy = std::string(kKeptFolder) + "\\patch2.xp3";
  const std::string leftAlone = RemovedLeavingAlone("\npatch2.xp3").text;
  // `lines` is added to a genuine record, so each row mixes facts about the foreign file with
  // those about the release's own two files, which have to be given back in every row.
  const struct {
    const char* what;
    std::string lines;
    Folder before;  // beside the release's own, after its installation
    Folder after;   // beside the game's originals, after removal
    std::string box;
  } cases[] = {
      {"kept and written over",
       kept + wrote,
       {{"patch2.xp3", old}, {copy, theirs}},
       {{"patch2.xp3", theirs}},
       kRemoved.text},
      {"kept, ended before the write",
       kept,
       {{"patch2.xp3", theirs}, {copy, theirs}},
       {{"patch2.xp3", theirs}},
       kRemoved.text},
      {"kept, the file gone since",
       kept + wrote,
       {{copy, theirs}},
       {{"patch2.xp3", theirs}},
       kRemoved.text},
      {"written where there was none", wrote, {{"patch2.xp3", old}}, {}, kRemoved.text},
      {"written, changed since",
       wrote,
       {{"patch2.xp3", changed}},
       {{"patch2.xp3", changed}},
       leftAlone},
      {"kept, changed since",
       kept + wrote,
       {{"patch2.xp3", changed}, {copy, theirs}},
       {{"patch2.xp3", changed}, {copy, theirs}},
       leftAlone + "（安装汉化前的原文件仍保存在“OptionsPatch.originals”文件夹中）"},
  };
  for (const auto& c : cases) {
    Start(kBothOriginals);
    HandleInstallClicked();
    // Appended after the installation, and no second one follows, so it is the removal alone that
    // has to make sense of these lines.
    fake.files[kRecord] += c.lines;
    for (const auto& [name, content] : c.before) fake.files[name] = content;
    HandleUninstallClicked();
    Folder expected = kBothOriginals;
    for (const auto& [name, content] : c.after) expected[name] = content;
    // The record stays exactly when the copy does, and then holds just the foreign file's lines:
    // those of the release's own files are settled and dropped.
    if (c.after.count(copy)) expected[kRecord] = c.lines;
    EXPECT_EQ(fake.files, expected) << c.what;
    EXPECT_EQ(fake.directories,
              c.after.count(copy) ? std::set<std::string>{kKeptFolder} : std::set<std::string>{})
        << c.what;
    ASSERT_EQ(fake.boxes.size(), 2u) << c.what;
    EXPECT_EQ(fake.boxes[1].text, c.box) << c.what;
  }
}

// Covers a step upwards, a drive, a leading backslash and an upward step hidden in the middle of
// the path. The last name stays inside the game folder but lies four folders deep, and is refused
// as well.
TEST(OriginalsRecord, ANameThatLeadsOutOfTheGameFolderIsNoRecordToTrust) {
  for (const char* name : {"..\\Tarnwick.exe", "C:\\Windows\\win.ini", "\\patch2.xp3",
                           "plugin\\..\\..\\x.dll", "a\\b\\c\\d\\e.txt"}) {
    // Each kind of line takes a name, so each has to be checked; "made" has no digest before it.
    for (const std::string fact :
         {"kept " + Hex("x") + " ", "wrote " + Hex("x") + " ", std::string("made ")}) {
      Start(InstalledOverBoth());
      fake.directories = {kKeptFolder};
      // The lines before this one are sound, yet one bad name discards the whole record: nothing
      // is given back, not even the two files it describes correctly.
      fake.files[kRecord] += fact + name + "\n";
      const Folder before = fake.files;
      HandleUninstallClicked();
      EXPECT_EQ(fake.files, before) << fact << name;
      EXPECT_EQ(
          fake.boxes,
          std::vector<FakeBox>{RemovalFailed(Failure(kRecord, kDamagedRecord, kKeepTheOriginals))})
          << fact << name;
    }
  }
}

// A kept copy that is gone (quarantined) or changed is named where it lies; the game's file stays
// as it is, the record keeps its line, and the box is never a success. Once the copy is back, the
// removal goes through.
TEST(KeepOriginals, AKeptCopyGoneOrChangedIsNamedAndNothingTakesTheFilesPlace) {
  // The first half of the message depends on the finding, a missing copy or a changed one; the
  // advice in `rest` closes both.
  const std::string gone =
      "安装汉化时保存在这里的原文件不见了（可能被安全软件隔离或删除了）。\n"
      "为了不把不对的文件放回游戏目录，本程序没有还原“Tarnwick.exe”，它仍是汉化后的版本。"
      "如果这个原文件在安全软件的隔离区中，请把它恢复到原处，然后再试一次；";
  const std::string changed =
      "这个原文件的内容与安装汉化时保存的不一致，可能被改动过或已损坏。\n"
      "为了不把不对的文件放回游戏目录，本程序没有还原“Tarnwick.exe”，它仍是汉化后的版本。"
      "如果您有完好的原文件，请把它放回这里，然后再试一次；";
  const std::string rest =
      "如果找不回来，请用游戏平台的“验证游戏文件完整性”功能或重新安装游戏取回原版的"
      "“Tarnwick.exe”，然后再按“卸载汉化”。";
  const struct {
    const char* what;
    std::optional<std::string> copy;
    std::string reasonAndAdvice;
  } cases[] = {
      {"gone", std::nullopt, gone + rest},
      {"one byte changed", "MZ the game as the player bought iT", changed + rest},
  };
  for (const auto& c : cases) {
    Start(InstalledOverBoth());
    fake.directories = {kKeptFolder};
    // The changed copy differs from the original in its last letter, T for t, and keeps its
    // length, so comparing sizes would not notice it.
    if (c.copy)
      fake.files[kKeptExecutable] = *c.copy;
    else
      fake.files.erase(kKeptExecutable);
    const Folder before = fake.files;
    HandleUninstallClicked();
    // The trouble is confined to one file: the archive is given back as usual, while the
    // executable stays the release's, because a doubtful copy must not replace it.
    Folder expected = kBothOriginals;
    expected["Tarnwick.exe"] = Executable();
    if (c.copy) expected[kKeptExecutable] = *c.copy;
    // The "kept" line keeps the digest of the true original, not of what lies there now. It is the
    // measure by which the restored copy is recognised further down.
    expected[kRecord] = "kept " + Hex(kOriginalExecutable) + " Tarnwick.exe\nwrote " +
                        Hex(Executable()) + " Tarnwick.exe\n";
    EXPECT_EQ(fake.files, expected) << c.what;
    // The box names the path of the copy, not of the game's file, since that is where the player
    // has to put something right.
    const std::string box =
        "汉化没有卸载完整，以下文件未能还原或删除：\n\n" + kKeptExecutable + "\n原因：";
    ASSERT_EQ(fake.boxes.size(), 1u) << c.what;
    EXPECT_EQ(fake.boxes[0].text, box + c.reasonAndAdvice) << c.what;
    EXPECT_EQ(fake.boxes[0].kind, FakeBoxKind::Retry) << c.what;
    // Administrator rights cannot bring back lost content, so no elevated run may be started for
    // this.
    EXPECT_TRUE(fake.elevatedRuns.empty()) << c.what;

    // Puts the exact bytes back, which match the digest in the record again, and the same click
    // now completes.
    fake.files[kKeptExecutable] = kOriginalExecutable;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, kBothOriginals) << c.what;
    EXPECT_TRUE(fake.directories.empty()) << c.what;
    EXPECT_EQ(fake.boxes.back(), kRemoved) << c.what;
  }
}

// What an interrupted write left at a name is swept there, also where removal has nothing to
// write or delete at that name this time.
TEST(KeepOriginals, RemovalSweepsTemporariesAtEveryNameItHandles) {
  Start(InstalledOverBoth());
  fake.directories = {kKeptFolder};
  fake.files["patch.xp3"] = kOfficialArchive;  // given back by a removal that ended early
  // One leftover lies beside the game's file and one beside the copy, so both folders have to be
  // swept.
  for (const std::string& name : {std::string("patch.xp3"), kKeptArchive})
    fake.files[name + ".0badf00d.installing"] = "half of a write";
  // Begins with the same name but lacks the ending of a temporary. The sweep must go by that
  // ending, or it would delete the player's backup.
  fake.files["patch.xp3.bak"] = "the player's";
  HandleUninstallClicked();
  Folder expected = kBothOriginals;
  expected["patch.xp3.bak"] = "the player's";
  EXPECT_EQ(fake.files, expected);
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kRemoved});
}

// With a folder at the record's path no record can be written, and without one nothing could later
// be given back. The installation therefore has to stop before its first copy, which the unchanged
// files show.
TEST(OriginalsRecord, AFolderWhereTheRecordBelongsIsNamed) {
  Start(kBothOriginals);
  fake.directories = {kKeptFolder, kRecord};
  HandleInstallClicked();
  EXPECT_EQ(fake.files, kBothOriginals);
  ASSERT_EQ(fake.boxes.size(), 1u);
  // Position 0 means the text starts with this. The reason and advice that follow are left
  // unchecked, and the streamed text shows them if the test fails.
  EXPECT_EQ(fake.boxes[0].text.find("汉化没有安装完整，以下文件未能写入：\n\n" + kRecord + "\n"),
            0u)
      << fake.boxes[0].text;
}
}  // namespace
