// The program's run as administrator for a protected folder: its command line, its exit code,
// what it does and what the player sees.
#include "patch/elevation.h"

#include <gtest/gtest.h>

#include "patch/handlers.h"
#include "platform/platform.h"
#include "tests/host/fake_platform.h"

namespace {
// The release loaded here has two payloads, numbered 0 for the archive and 1 for the game
// executable. Numbers must rise, stay in range and carry no leading zero, and only the archive may
// be named for removal. 4294967296 is 2^32, which would wrap to 0 in 32 bits, so it guards the
// number parser against overflow.
TEST(ParseArguments, TakesOnlyTheCommandLinesTheProgramMakes) {
  const struct {
    const char* arguments;
    bool taken;
    // These defaults let the refused rows stop after `taken`; the loop skips their remaining
    // fields.
    PayloadOperation operation = {};
    bool archive = false, gameExecutable = false;
  } cases[] = {
      {"--elevated install 0 1", true, PayloadOperation::Install, true, true},
      {"--elevated install 0", true, PayloadOperation::Install, true, false},
      {"--elevated install 1", true, PayloadOperation::Install, false, true},
      {"--elevated remove 0", true, PayloadOperation::Remove, true, false},
      {"", false},
      {"--elevated", false},
      {"--elevated install", false},
      {"--elevated remove", false},
      {"--elevated remove 1", false},
      {"--elevated install 1 0", false},
      {"--elevated install 0 0", false},
      {"--elevated install 0 ", false},
      {"--elevated  install 0", false},
      {"--Elevated install 0", false},
      {"--elevated install C:\\Windows\\System32\\kernel32.dll", false},
      {"--elevated install ..\\0", false},
      {"--elevated delete 0", false},
      {"--elevated install 2", false},
      {"--elevated install 01", false},
      {"--elevated install 0-1", false},
      {"--elevated install -1", false},
      {"--elevated install 4294967296", false},
      {"--elevated install 0 1 --answer x", false},
  };
  ResetFake();  // the release this game's program carries: it keeps no originals
  for (const auto& c : cases) {
    ElevatedRequest request = {};
    ASSERT_EQ(ParseArguments(c.arguments, request), c.taken) << c.arguments;
    // A refused line has no request to compare, so the checks on operation and files apply to
    // accepted lines alone.
    if (!c.taken) continue;
    EXPECT_EQ(request.operation, c.operation) << c.arguments;
    EXPECT_EQ(request.files.chosen[0], c.archive) << c.arguments;
    EXPECT_EQ(request.files.chosen[1], c.gameExecutable) << c.arguments;
    // Writing the request back must give the same text, so an accepted request has exactly one
    // spelling.
    EXPECT_STREQ(ArgumentsOf(request).c_str(), c.arguments);
  }
}

// A release of many files, the further ones in folders, as a loose-file patch is.
TestRelease ManyFilesRelease(int files) {
  TestRelease release = ThisGameRelease();
  for (int i = 0; i < files; ++i) {
    // The two lists go in step: entry i here gets its bytes from entry i of fileContents. With the
    // archive as payload 0, file i becomes payload i + 1 and the game executable comes last.
    release.spec.files.push_back(
        {"f", "data\\file" + std::to_string(i) + ".txt", Removal::kDelete});
    release.fileContents.push_back("loose file " + std::to_string(i));
  }
  return release;
}

// Checks both directions: chosen files to text, then the text back to the same files. Two
// neighbours stay separate, as in "0 1", while 2, 3, 4, 5 becomes "2-5". The executable is number
// 11 here, so "0-11" covers the whole release.
TEST(ParseArguments, NamesRunsOfThreeOrMoreFilesByTheirEnds) {
  ResetFake(ManyFilesRelease(10));  // 12 payloads: the archive, 10 files, the game executable
  const struct {
    std::vector<int> files;
    const char* arguments;
  } cases[] = {
      {{0, 1}, "--elevated install 0 1"},
      {{0, 1, 2}, "--elevated install 0-2"},
      {{0, 2, 3, 4, 5, 9, 11}, "--elevated install 0 2-5 9 11"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "--elevated install 0-11"},
  };
  for (const auto& c : cases) {
    ElevatedRequest request = {PayloadOperation::Install, {}};
    for (int file : c.files) request.files.chosen[file] = true;
    EXPECT_STREQ(ArgumentsOf(request).c_str(), c.arguments);
    ElevatedRequest back = {};
    ASSERT_TRUE(ParseArguments(c.arguments, back)) << c.arguments;
    // Compares every slot up to kMaxPayloads, so a file chosen beyond the expected ones also fails
    // the test.
    for (int i = 0; i < kMaxPayloads; ++i)
      EXPECT_EQ(back.files.chosen[i], request.files.chosen[i]) << c.arguments << " " << i;
  }
  // Each of these breaks one rule: 12 is past the last payload 11, "0-1" is a run of two, "3-2"
  // falls, "0-2-4" has three ends, 1 already lies in 0-2, and "0 1 2" should have been shortened
  // to "0-2".
  for (const char* refused :
       {"--elevated install 0-12", "--elevated install 0-1", "--elevated install 3-2",
        "--elevated install 0-2-4", "--elevated install 0-2 1", "--elevated install 0 1 2"}) {
    ElevatedRequest request = {};
    EXPECT_FALSE(ParseArguments(refused, request)) << refused;
  }
}

TEST(Answer, CarriesEachRequestedFilesFaultAndNothingElse) {
  ResetFake(ManyFilesRelease(3));
  const FileFault all[] = {FileFault::None,      FileFault::InUse,   FileFault::DeniedOrReadOnly,
                           FileFault::DiskFull,  FileFault::Blocked, FileFault::NotAsWritten,
                           FileFault::Protected, FileFault::Link,    FileFault::WrongKind,
                           FileFault::Damaged,   FileFault::Other};
  ElevatedRequest request = {PayloadOperation::Install, {}};
  // Payload 1 is the first loose file and 4 the game executable. The gaps before and between them
  // show that an answer's letters follow the chosen files, not the payload numbers.
  request.files.chosen[1] = request.files.chosen[4] = true;
  static PayloadOutcome outcomes[kMaxPayloads];
  // Runs through all 121 pairs of the eleven faults, so a mix-up between the two positions shows
  // wherever the faults differ.
  for (FileFault first : all) {
    for (FileFault second : all) {
      outcomes[1].outcome.fault = first;
      outcomes[4].outcome.fault = second;
      const Text answer = AnswerOf(request, outcomes);
      FileFault back[kMaxPayloads] = {};
      ASSERT_TRUE(FaultsOf(answer.c_str(), request, back));
      EXPECT_EQ(back[1], first);
      EXPECT_EQ(back[4], second);
    }
  }
  FileFault back[kMaxPayloads];
  // Two files were requested, so a good answer has two letters. The first three have the wrong
  // length; "{" and "`" are the characters right after "z" and right before "a" in ASCII, which
  // catches a range check that is off by one.
  for (const char* answer : {"", "a", "aaa", "a{", "`a", "A a"})
    EXPECT_FALSE(FaultsOf(answer, request, back)) << answer;
}

// Gives the exit code of an elevated run. The fake EndProcess throws FakeProcessEnd, which stands
// for the process ending and is caught here.
unsigned long ElevatedRunEnds(const char* arguments) {
  try {
    RunElevated(arguments);
  } catch (const FakeProcessEnd& end) {
    return end.exitCode;
  }
  // The 0 returned below would pass for success, so the missing end is recorded as a failure
  // first.
  ADD_FAILURE() << "the elevated run did not end the process";
  return 0;
}

// The first case has extrans.dll in place, so its refusal comes from the command line, and the
// second has a good command line but an empty folder. Together they keep the two exit codes apart.
TEST(RunElevated, DoesExactlyTheRequestInTheGameFolderAndNothingElse) {
  const struct {
    const char* what;
    const char* arguments;
    std::vector<std::string> files;  // in the folder before
    unsigned long exitCode;
    std::vector<std::string> written;
    bool archiveLeft;
  } cases[] = {
      {"an unknown command line",
       "--elevated install C:\\x.dll",
       {"extrans.dll"},
       kArgumentsRefused,
       {},
       false},
      {"outside a game folder", "--elevated install 0", {}, kNotInGameFolder, {}, false},
      {"install both",
       "--elevated install 0 1",
       {"extrans.dll"},
       0,
       {"patch.xp3", "Tarnwick.exe"},
       true},
      {"install the executable only",
       "--elevated install 1",
       {"extrans.dll"},
       0,
       {"Tarnwick.exe"},
       false},
      {"remove the archive", "--elevated remove 0", {"extrans.dll", "patch.xp3"}, 0, {}, false},
  };
  for (const auto& c : cases) {
    ResetFake();
    // Files put in directly do not enter `fake.written`, so the comparison below sees just what
    // the run wrote, in order.
    for (const std::string& name : c.files) fake.files[name] = "old";
    EXPECT_EQ(ElevatedRunEnds(c.arguments), c.exitCode) << c.what;
    EXPECT_EQ(fake.written, c.written) << c.what;
    EXPECT_EQ(fake.files.count("patch.xp3") != 0, c.archiveLeft) << c.what;
    EXPECT_TRUE(fake.boxes.empty()) << c.what << ": an elevated run shows nothing";
    EXPECT_EQ(fake.startWindow, nullptr) << c.what;
  }
}

TEST(RunElevated, AnswersWhatStillFailed) {
  ResetFake();
  fake.files["extrans.dll"] = "x";
  // Without a count the failure holds for every try, so a repeated write inside the run would fail
  // as well.
  fake.failingWrites["Tarnwick.exe"] = {FileFault::InUse, "in use"};
  // AnswerElevatedRequest drops the answer unless this flag is set, and RunElevated is called
  // directly here.
  fake.elevated = true;  // as RunAsAdministrator starts it
  EXPECT_EQ(ElevatedRunEnds("--elevated install 0 1"), kElevatedSomeFailed);
  EXPECT_EQ(fake.elevatedAnswer, "ab");  // the archive went well, the game executable is in use
}

const std::string kProtected =
    "游戏位于受保护的文件夹（例如 Program Files）中，需要管理员权限才能修改其中的文件。"
    "请点击“重试”，以管理员身份完成（Windows 会请您确认）。";

// One file's paragraph in the failure box. "access denied" is the reason the fake gives for a
// protected folder, and boxes are compared as whole texts, so blank lines and punctuation count.
std::string ProtectedFile(const std::string& name) {
  return "\n\n" + name + "\n原因：access denied\n" + kProtected;
}

// The first try writes nothing because the folder refuses it, and the single Retry answer then
// leads to the elevated run. When the player declines, no second box may follow.
TEST(HandleInstallClicked, InAProtectedFolderRetriesAsAdministrator) {
  const FakeBox failed = {"汉化没有安装完整，以下文件未能写入：" + ProtectedFile("patch.xp3") +
                              ProtectedFile("Tarnwick.exe"),
                          FakeBoxKind::Retry, "安装失败", false};
  const FakeBox installed = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
  const struct {
    const char* what;
    bool allows;
    std::vector<FakeBox> boxes;
    std::vector<std::string> written;
  } cases[] = {
      {"the player allows it", true, {failed, installed}, {"patch.xp3", "Tarnwick.exe"}},
      {"the player declines: as Cancel", false, {failed}, {}},
  };
  for (const auto& c : cases) {
    ResetFake();
    fake.files["extrans.dll"] = "x";
    fake.protectedFolder = true;
    fake.allowsElevation = c.allows;
    fake.retries = {true};
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
    EXPECT_EQ(fake.written, c.written) << c.what;
    // The command line is recorded before the player's decision is looked at, so it is expected in
    // both cases.
    EXPECT_EQ(fake.elevatedRuns, std::vector<std::string>{"--elevated install 0 1"}) << c.what;
  }
}

TEST(HandleInstallClicked, AsAdministratorTriesOnlyTheFilesThatFailed) {
  ResetFake();
  fake.files["extrans.dll"] = "x";
  // Fails once: the first write of the executable is refused, and the next one, in the elevated
  // run, goes through. The archive is already written by then, so the request names payload 1
  // alone.
  fake.failingWrites["Tarnwick.exe"] = {FileFault::Protected, "access denied", 1};
  fake.retries = {true};
  HandleInstallClicked();
  EXPECT_EQ(fake.elevatedRuns, std::vector<std::string>{"--elevated install 1"});
  // A second write of the archive would appear here as a third entry.
  EXPECT_EQ(fake.written, (std::vector<std::string>{"patch.xp3", "Tarnwick.exe"}));
  ASSERT_EQ(fake.boxes.size(), 2u);
  EXPECT_EQ(fake.boxes[1].caption, "成功啦");
}

TEST(HandleInstallClicked, WithoutAProtectedFolderRetriesWithoutAdministrator) {
  ResetFake();
  // The fault decides the way of retrying: a file in use is tried again in the same process, where
  // this one-time failure is already used up.
  fake.failingWrites["Tarnwick.exe"] = {FileFault::InUse, "in use", 1};
  fake.retries = {true};
  HandleInstallClicked();
  EXPECT_TRUE(fake.elevatedRuns.empty());
  EXPECT_EQ(fake.written, (std::vector<std::string>{"patch.xp3", "Tarnwick.exe"}));
}

// The plain deletion is refused and leaves the archive in place; after Retry, the elevated run
// deletes it from the same in-memory folder, and the success box follows the failure box.
TEST(HandleUninstallClicked, InAProtectedFolderRemovesAsAdministrator) {
  ResetFake();
  fake.files = {{"extrans.dll", "x"}, {"patch.xp3", "installed"}};
  fake.protectedFolder = true;
  fake.retries = {true};
  HandleUninstallClicked();
  EXPECT_EQ(fake.elevatedRuns, std::vector<std::string>{"--elevated remove 0"});
  EXPECT_EQ(fake.files.count("patch.xp3"), 0u);
  const FakeBox failed = {"汉化没有卸载，以下文件未能删除：" + ProtectedFile("patch.xp3"),
                          FakeBoxKind::Retry, "卸载失败", false};
  const FakeBox removed = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};
  EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{failed, removed}));
}

TEST(ProgramMain, WithACommandLineRunsElevatedAndNeverShowsTheWindow) {
  ResetFake();
  fake.arguments = "--elevated install 0";
  fake.files["extrans.dll"] = "x";
  // Starts at 1 so that a ProgramMain that returns without ending the process fails the check for
  // 0.
  unsigned long exitCode = 1;
  try {
    ProgramMain();
  } catch (const FakeProcessEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(fake.written, std::vector<std::string>{"patch.xp3"});
  EXPECT_EQ(fake.startWindow, nullptr);
}
}  // namespace
