// The three buttons' handlers: the files they leave and the boxes the user sees.
#include <gtest/gtest.h>

#include "patch/handlers.h"
#include "payloads/release.h"
#include "tests/host/fake_platform.h"

namespace {
// The remedy expected for an in-use fault that names no holder. The cases where the game itself
// runs or other programs are listed spell out their own sentence instead.
const std::string kInUse = "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
const std::string kReadOnly =
    "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program Files）中，"
    "请右键点击本程序，选择“以管理员身份运行”。";
const std::string kDiskFull = "磁盘空间不足。请清理出足够的空间，然后再试一次。";
const std::string kOther = "请确认游戏目录可以写入，然后再试一次。";
const std::string kBlocked =
    "安全软件（杀毒软件）拦截或删除了该文件。该文件是汉化组提供的汉化文件，"
    "请在安全软件的隔离区中恢复该文件，或在安全软件中允许它，然后点击“重试”。";
// Goes with a fault whose own reason is empty: the box still shows a reason line there, so that
// sentence comes from the handler and not from the fake.
const std::string kNotAsWritten =
    "可能是安全软件改动了该文件，或者磁盘出现了错误。请检查安全软件的记录和磁盘，然后再试一次。";

const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};
const FakeBox kNotInstalled = {"您还没有安装汉化", FakeBoxKind::Information, "错误", false};

// `failures` is one or more results of Failure joined directly. As each begins with a blank line,
// one box can list several files, and their order in the text is part of what is compared.
FakeBox InstallFailed(const std::string& failures) {
  return {"汉化没有安装完整，以下文件未能写入：" + failures, FakeBoxKind::Retry, "安装失败", false};
}

// Takes a single failure, since removal deletes the archive alone.
FakeBox RemovalFailed(const std::string& failure) {
  return {"汉化没有卸载，以下文件未能删除：" + failure, FakeBoxKind::Retry, "卸载失败", false};
}

// The paragraph for one file: a blank line, the name, the reason, the remedy. Failure("patch.xp3",
// "full", kDiskFull) gives "\n\npatch.xp3\n原因：full\n" and then the remedy. It ends without a line
// break, so two joined paragraphs stay exactly one blank line apart.
std::string Failure(const std::string& name, const std::string& reason, const std::string& remedy) {
  return "\n\n" + name + "\n原因：" + reason + "\n" + remedy;
}

// Must differ from both payloads, or Holds::Old and Holds::Payload could not be told apart. It is
// not empty, so a file cut to nothing by a failed write shows too.
const std::string kOld = "old content, longer than nothing";

// What a file holds after the click.
enum class Holds { Payload, Old, Nothing };

// Looks the name up in the fake folder in exactly this letter case. `payload` is compared for
// Holds::Payload alone and ignored otherwise. A failed ASSERT here leaves this helper but not the
// test, so the caller's later checks still run.
void ExpectHolds(const std::string& name, Holds expected, const PatchPayload& payload,
                 const std::string& what) {
  const auto file = fake.files.find(name);
  switch (expected) {
    case Holds::Payload:
      // Has to come before file->second is read: a missing file leaves the iterator at end().
      ASSERT_NE(file, fake.files.end()) << what << ": " << name << " missing";
      EXPECT_TRUE(file->second ==
                  std::string(reinterpret_cast<const char*>(payload.bytes()), payload.size()))
          << what << ": " << name;
      break;
    case Holds::Old:
      ASSERT_NE(file, fake.files.end()) << what << ": " << name << " missing";
      EXPECT_EQ(file->second, kOld) << what << ": " << name;
      break;
    case Holds::Nothing:
      EXPECT_EQ(file, fake.files.end()) << what << ": " << name;
      break;
  }
}

// One click on a folder that holds old copies of both files. `failing` maps a file name to the
// fault its write meets; a file not listed there is written.
struct InstallCase {
  const char* what;
  std::map<std::string, FakeFailure> failing;
  Holds archive, executable;
  FakeBox box;
};

// A fault in one file must not stop the other: with a read-only archive the executable is still
// written, and the box names the archive alone. When both fail, one box names both, the archive
// first.
TEST(HandleInstallClicked, WritesWhatItCanAndNamesEveryFileThatFailed) {
  const InstallCase cases[] = {
      {"both written", {}, Holds::Payload, Holds::Payload, kInstalled},
      {"read-only archive",
       {{"patch.xp3", {FileFault::DeniedOrReadOnly, "denied"}}},
       Holds::Old,
       Holds::Payload,
       InstallFailed(Failure("patch.xp3", "denied", kReadOnly))},
      {"running game",
       {{"Tarnwick.exe", {FileFault::InUse, "in use"}}},
       Holds::Payload,
       Holds::Old,
       InstallFailed(Failure("Tarnwick.exe", "in use", kInUse))},
      {"full disk",
       {{"patch.xp3", {FileFault::DiskFull, "full"}},
        {"Tarnwick.exe", {FileFault::DiskFull, "full"}}},
       Holds::Old,
       Holds::Old,
       InstallFailed(Failure("patch.xp3", "full", kDiskFull) +
                     Failure("Tarnwick.exe", "full", kDiskFull))},
      {"something else",
       {{"Tarnwick.exe", {FileFault::Other, "odd"}}},
       Holds::Payload,
       Holds::Old,
       InstallFailed(Failure("Tarnwick.exe", "odd", kOther))},
      {"the game itself is running",
       {{"Tarnwick.exe", {FileFault::InUse, "denied", -1, true}}},
       Holds::Payload,
       Holds::Old,
       InstallFailed(Failure("Tarnwick.exe", "denied",
                             "Tarnwick.exe（游戏本身）正在运行，请先退出游戏，然后再试一次。"))},
      {"other programs hold the archive",
       {{"patch.xp3", {FileFault::InUse, "in use", -1, false, "记事本、资源管理器"}}},
       Holds::Old,
       Holds::Payload,
       InstallFailed(Failure("patch.xp3", "in use",
                             "以下程序正在使用该文件：记事本、资源管理器。"
                             "请先关闭这些程序，然后再试一次。"))},
      {"security software took the executable",
       {{"Tarnwick.exe", {FileFault::Blocked, "virus"}}},
       Holds::Payload,
       Holds::Old,
       InstallFailed(Failure("Tarnwick.exe", "virus", kBlocked))},
      {"the archive read back holds other bytes",
       {{"patch.xp3", {FileFault::NotAsWritten, ""}}},
       Holds::Old,
       Holds::Payload,
       InstallFailed(
           Failure("patch.xp3", "写入后读回的内容与汉化组提供的不一致。", kNotAsWritten))},
  };
  // The fake is shared by all tests, so each case resets it before setting its folder and faults.
  // No retry answers are given, and a single box is expected: an unanswered failure box ends the
  // click.
  for (const InstallCase& c : cases) {
    ResetFake();
    fake.files = {{"patch.xp3", kOld}, {"Tarnwick.exe", kOld}};
    fake.failingWrites = c.failing;
    HandleInstallClicked();
    // Payload 0 is the archive and payload 1 the game executable, the same order in which they are
    // written.
    ExpectHolds("patch.xp3", c.archive, InstalledPayload(0), c.what);
    ExpectHolds("Tarnwick.exe", c.executable, InstalledPayload(1), c.what);
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{c.box}) << c.what;
  }
}

// The second click finds both files already holding their payloads and must still write them, so
// four writes are expected and not two.
TEST(HandleInstallClicked, WritesTheArchiveFirstAndAgainOnEveryClick) {
  ResetFake();
  HandleInstallClicked();
  HandleInstallClicked();
  EXPECT_EQ(fake.written,
            (std::vector<std::string>{"patch.xp3", "Tarnwick.exe", "patch.xp3", "Tarnwick.exe"}));
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kInstalled}));
}

struct InstallRetryCase {
  const char* what;
  std::map<std::string, FakeFailure> failing;
  std::vector<bool> retries;
  Holds archive, executable;
  std::vector<std::string> written;
  std::vector<FakeBox> boxes;
};

TEST(HandleInstallClicked, TriesTheFailedFilesAgainForAsLongAsThePlayerAsks) {
  const std::string heldExecutable = Failure("Tarnwick.exe", "in use", kInUse);
  // The number after the reason is how many writes fail before one succeeds; without it the file
  // goes on failing. In the last case the first round fails for both files, the one `true` starts
  // a second that writes the archive, and the executable fails again. That makes two boxes for one
  // answer, the second naming the executable only.
  const InstallRetryCase cases[] = {
      {"the game let go before the retry",
       {{"Tarnwick.exe", {FileFault::InUse, "in use", 1}}},
       {true},
       Holds::Payload,
       Holds::Payload,
       {"patch.xp3", "Tarnwick.exe"},
       {InstallFailed(heldExecutable), kInstalled}},
      {"cancelled",
       {{"Tarnwick.exe", {FileFault::InUse, "in use"}}},
       {false},
       Holds::Payload,
       Holds::Old,
       {"patch.xp3"},
       {InstallFailed(heldExecutable)}},
      {"still held at the retry, then cancelled",
       {{"Tarnwick.exe", {FileFault::InUse, "in use"}}},
       {true, false},
       Holds::Payload,
       Holds::Old,
       {"patch.xp3"},
       {InstallFailed(heldExecutable), InstallFailed(heldExecutable)}},
      {"both failed, the retry writes the archive only",
       {{"patch.xp3", {FileFault::DiskFull, "full", 1}},
        {"Tarnwick.exe", {FileFault::InUse, "in use"}}},
       {true},
       Holds::Payload,
       Holds::Old,
       {"patch.xp3"},
       {InstallFailed(Failure("patch.xp3", "full", kDiskFull) + heldExecutable),
        InstallFailed(heldExecutable)}},
  };
  for (const InstallRetryCase& c : cases) {
    ResetFake();
    fake.files = {{"patch.xp3", kOld}, {"Tarnwick.exe", kOld}};
    fake.failingWrites = c.failing;
    fake.retries = c.retries;
    HandleInstallClicked();
    ExpectHolds("patch.xp3", c.archive, InstalledPayload(0), c.what);
    ExpectHolds("Tarnwick.exe", c.executable, InstalledPayload(1), c.what);
    // Contents alone could not show a needless rewrite of a file that had succeeded. In the first
    // case there are two rounds, yet patch.xp3 may appear once only.
    EXPECT_EQ(fake.written, c.written) << c.what << ": only the files that failed are tried again";
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
  }
}

// `left` is the whole folder expected afterwards, not just the archive, so a deletion too many
// fails the case as well. The directories are expected to stay as they were.
struct RemoveCase {
  const char* what;
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::map<std::string, FakeFailure> failing;
  std::map<std::string, std::string> left;
  FakeBox box;
};

TEST(HandleUninstallClicked, DeletesOnlyTheArchiveAndSaysWhatBecameOfIt) {
  // The archive is found whatever its letter case, so PATCH.XP3 is deleted. A directory of that
  // name does not count as an installed archive: it stays, and the box says that nothing is
  // installed.
  const RemoveCase cases[] = {
      {"installed",
       {{"patch.xp3", kOld}, {"Tarnwick.exe", kOld}},
       {},
       {},
       {{"Tarnwick.exe", kOld}},
       kRemoved},
      {"in other letter case", {{"PATCH.XP3", kOld}}, {}, {}, {}, kRemoved},
      {"nothing installed",
       {{"Tarnwick.exe", kOld}},
       {},
       {},
       {{"Tarnwick.exe", kOld}},
       kNotInstalled},
      {"a directory named patch.xp3", {}, {"patch.xp3"}, {}, {}, kNotInstalled},
      {"in use",
       {{"patch.xp3", kOld}},
       {},
       {{"patch.xp3", {FileFault::InUse, "in use"}}},
       {{"patch.xp3", kOld}},
       RemovalFailed(Failure("patch.xp3", "in use", kInUse))},
  };
  for (const RemoveCase& c : cases) {
    ResetFake();
    fake.files = c.files;
    fake.directories = c.directories;
    fake.failingDeletes = c.failing;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files, c.left) << c.what;
    EXPECT_EQ(fake.directories, c.directories) << c.what;
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{c.box}) << c.what;
  }
}

// Each failed delete shows one box and uses one answer. With two failures and the answers {true,
// true}, tries one and two show `held`, and the third deletes the file and shows kRemoved. A count
// of -1 never lets go, so only the answer No ends that case.
TEST(HandleUninstallClicked, TriesAgainWhenThePlayerAsks) {
  const FakeBox held = RemovalFailed(Failure("patch.xp3", "in use", kInUse));
  const struct {
    const char* what;
    int failures;
    std::vector<bool> retries;
    bool removed;
    std::vector<FakeBox> boxes;
  } cases[] = {
      {"let go before the retry", 1, {true}, true, {held, kRemoved}},
      {"cancelled", -1, {false}, false, {held}},
      {"held twice, then let go", 2, {true, true}, true, {held, held, kRemoved}},
  };
  for (const auto& c : cases) {
    ResetFake();
    fake.files = {{"patch.xp3", kOld}};
    fake.failingDeletes = {{"patch.xp3", {FileFault::InUse, "in use", c.failures}}};
    fake.retries = c.retries;
    HandleUninstallClicked();
    EXPECT_EQ(fake.files.count("patch.xp3"), c.removed ? 0u : 1u) << c.what;
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
  }
}

// The clicks build on one another, so the fake is reset only once. The second removal finds no
// archive and must say so, and neither removal may touch the executable that the install wrote.
TEST(HandleUninstallClicked, AfterAnInstallRemovesTheArchiveOnceAndKeepsTheExecutable) {
  ResetFake();
  HandleInstallClicked();
  HandleUninstallClicked();
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved, kNotInstalled}));
  ExpectHolds("patch.xp3", Holds::Nothing, InstalledPayload(0), "after removal");
  ExpectHolds("Tarnwick.exe", Holds::Payload, InstalledPayload(1), "after removal");
}

// The expected address comes from the release itself, so the test holds for whatever forum it
// names. Both clicks must open it, without a box and without a file appearing in the empty folder.
TEST(HandleForumClicked, OpensTheAddressOnEveryClickAndTouchesNothingElse) {
  ResetFake();
  HandleForumClicked();
  HandleForumClicked();
  const std::string forum = ThisGameRelease().spec.forum;
  EXPECT_EQ(fake.opened, (std::vector<std::string>{forum, forum}));
  EXPECT_TRUE(fake.boxes.empty());
  EXPECT_TRUE(fake.files.empty());
}
}  // namespace
