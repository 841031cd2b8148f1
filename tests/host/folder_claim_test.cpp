// One copy of the program at work in a game folder at a time: a second copy, of whatever name,
// pressing a button meanwhile is asked to wait and touches nothing; the claim is held through the
// whole work and let go however it ends.
#include "patch/folder_claim.h"

#include <gtest/gtest.h>

#include "patch/elevation.h"
#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
const std::string kAtWork =
    "另一个运行中的本程序正在这个游戏目录中安装或卸载汉化。\n\n"
    "请等它完成（或将它关闭）后，再点击“重试”。";
const FakeBox kInstallWaits = {kAtWork, FakeBoxKind::Retry, "安装失败", false};
const FakeBox kRemovalWaits = {kAtWork, FakeBoxKind::Retry, "卸载失败", false};
const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};
const FakeBox kNotInstalled = {"您还没有安装汉化", FakeBoxKind::Information, "错误", false};

const char kKeptFolder[] = "OptionsPatch.originals";

// The tester's release: many files, originals kept, an original at every name.
TestRelease KeepingManyFiles(int files) {
  TestRelease release = ThisGameRelease();
  release.spec.output = "OptionsPatch.exe";
  release.spec.keepOriginals = true;
  for (int i = 0; i < files; ++i) {
    release.spec.files.push_back(
        {"f", "data\\file" + std::to_string(i) + ".txt", Removal::kDelete});
    release.fileContents.push_back("loose file " + std::to_string(i));
  }
  return release;
}

// A game folder holding the player's own file at every name the release writes.
void PutOriginalsEverywhere(const TestRelease& release) {
  fake.files = {{"extrans.dll", "MZ engine plugin"},
                {"patch.xp3", "XP3 the game's own"},
                {"Tarnwick.exe", "MZ the game as bought"}};
  if (!release.spec.files.empty()) fake.directories.insert("data");
  for (const auto& file : release.spec.files) fake.files[file.name] = "the player's " + file.name;
}

enum class Press { Install, Remove };

struct WaitCase {
  const char* what;
  Press press;
  bool keepsOriginals;
  bool installedBefore;  // by this copy, before the other began
  int otherCopyAtWork;   // claims refused: -1 every one
  std::vector<bool> retries;
  std::vector<FakeBox> boxes;
  bool folderUnchanged;
};

TEST(FolderWorkClaim, AnotherCopyAtWorkIsWaitedForAndNothingIsTouchedMeanwhile) {
  const WaitCase cases[] = {
      {"install, 取消", Press::Install, false, false, -1, {false}, {kInstallWaits}, true},
      {"install, 重试 while the other works on, then 取消",
       Press::Install,
       false,
       false,
       -1,
       {true, true, false},
       {kInstallWaits, kInstallWaits, kInstallWaits},
       true},
      {"install, 重试 once the other finished",
       Press::Install,
       false,
       false,
       1,
       {true},
       {kInstallWaits, kInstalled},
       false},
      {"install keeping originals, 取消",
       Press::Install,
       true,
       false,
       -1,
       {},
       {kInstallWaits},
       true},
      {"removal, 取消", Press::Remove, false, true, -1, {false}, {kRemovalWaits}, true},
      {"removal, 重试 once the other finished",
       Press::Remove,
       false,
       true,
       2,
       {true, true},
       {kRemovalWaits, kRemovalWaits, kRemoved},
       false},
      {"removal giving originals back, 取消",
       Press::Remove,
       true,
       true,
       -1,
       {false},
       {kRemovalWaits},
       true},
      {"removal giving originals back, 重试 once the other finished",
       Press::Remove,
       true,
       true,
       1,
       {true},
       {kRemovalWaits, kRemoved},
       false},
      // Whether there is anything to remove is the folder's to say only once the other is done.
      {"removal with nothing installed, 重试 once the other finished",
       Press::Remove,
       false,
       false,
       1,
       {true},
       {kRemovalWaits, kNotInstalled},
       true},
  };
  for (const WaitCase& c : cases) {
    const TestRelease release = c.keepsOriginals ? KeepingManyFiles(3) : ThisGameRelease();
    ResetFake(release);
    PutOriginalsEverywhere(release);
    if (c.press == Press::Remove && !c.installedBefore) fake.files.erase("patch.xp3");
    if (c.installedBefore) {
      HandleInstallClicked();
      ASSERT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << c.what;
      if (c.keepsOriginals) {
        ASSERT_TRUE(fake.directories.count(kKeptFolder)) << c.what;
      }
      fake.boxes.clear();
    }
    const auto files = fake.files;
    const auto directories = fake.directories;
    fake.otherCopyAtWork = c.otherCopyAtWork;
    fake.retries = c.retries;
    fake.fileOperations = 0;
    fake.written.clear();
    fake.progressSteps.clear();
    if (c.press == Press::Install) {
      HandleInstallClicked();
    } else {
      HandleUninstallClicked();
    }
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
    EXPECT_EQ(fake.claimsHeld, 0) << c.what << ": the claim is let go";
    if (c.folderUnchanged) {
      EXPECT_EQ(fake.files, files) << c.what;
      EXPECT_EQ(fake.directories, directories) << c.what;
    } else {
      EXPECT_NE(fake.files, files) << c.what << ": the work went on";
    }
    // While the other copy works, not a file is looked at, let alone written or deleted.
    if (c.otherCopyAtWork < 0) {
      EXPECT_EQ(fake.fileOperations, 0) << c.what;
      EXPECT_TRUE(fake.written.empty()) << c.what;
      EXPECT_TRUE(fake.progressSteps.empty()) << c.what;
    }
  }
}

// The edition warning comes first, since it needs nothing of the folder but a look at the game;
// the claim is taken only once the player chose to go ahead.
TEST(FolderWorkClaim, InstallationClaimsOnlyPastTheEditionWarning) {
  TestRelease release = ThisGameRelease();
  release.spec.editions = {{"下载版 1.0", {}}};  // a digest no game has
  for (bool goAhead : {false, true}) {
    ResetFake(release);
    fake.files = {{"extrans.dll", "x"}, {"Tarnwick.exe", "MZ some other edition"}};
    const auto files = fake.files;
    fake.goAheads = {goAhead};
    fake.otherCopyAtWork = -1;
    HandleInstallClicked();
    ASSERT_FALSE(fake.boxes.empty());
    EXPECT_EQ(fake.boxes[0].kind, FakeBoxKind::Warning) << goAhead;
    EXPECT_EQ(fake.claimsTried, goAhead ? 1 : 0) << goAhead;
    EXPECT_EQ(fake.boxes.size(), goAhead ? 2u : 1u) << goAhead;
    if (goAhead) {
      EXPECT_EQ(fake.boxes.back(), kInstallWaits);
    }
    EXPECT_EQ(fake.files, files) << goAhead;
  }
}

struct EndingCase {
  const char* what;
  Press press;
  std::map<std::string, FakeFailure> failingWrites = {}, failingDeletes = {};
  std::vector<bool> retries = {};
  bool protectedFolder = false, allowsElevation = true;
  int cancelAfterSteps = -1;
};

// Every change, the run as administrator's included, is made under the claim, and however the
// work ends, the claim is let go: the next press, of this copy or another, finds the folder free.
TEST(FolderWorkClaim, IsHeldThroughTheWholeWorkAndLetGoHoweverItEnds) {
  const EndingCase cases[] = {
      {"installed", Press::Install},
      {"removed", Press::Remove},
      {"install failed, 取消",
       Press::Install,
       {{"Tarnwick.exe", {FileFault::InUse, "in use"}}},
       {},
       {false}},
      {"install failed, 重试 until it went",
       Press::Install,
       {{"Tarnwick.exe", {FileFault::InUse, "in use", 2}}},
       {},
       {true, true}},
      {"removal failed, 重试 until it went",
       Press::Remove,
       {},
       {{"patch.xp3", {FileFault::InUse, "in use", 1}}},
       {true}},
      {"installed as administrator", Press::Install, {}, {}, {true}, true},
      {"removed as administrator", Press::Remove, {}, {}, {true}, true},
      {"administrator declined", Press::Install, {}, {}, {true}, true, false},
      {"install cancelled", Press::Install, {}, {}, {}, false, true, 1},
  };
  for (const EndingCase& c : cases) {
    ResetFake();
    fake.files = {{"extrans.dll", "x"}, {"patch.xp3", "old"}, {"Tarnwick.exe", "old"}};
    fake.failingWrites = c.failingWrites;
    fake.failingDeletes = c.failingDeletes;
    fake.retries = c.retries;
    fake.protectedFolder = c.protectedFolder;
    fake.allowsElevation = c.allowsElevation;
    fake.cancelAfterSteps = c.cancelAfterSteps;
    const auto files = fake.files;
    if (c.press == Press::Install) {
      HandleInstallClicked();
    } else {
      HandleUninstallClicked();
    }
    EXPECT_EQ(fake.claimsTried, 1) << c.what;
    EXPECT_EQ(fake.claimsHeld, 0) << c.what << ": the claim is let go";
    EXPECT_EQ(fake.changesClaimed, fake.changes) << c.what << ": a change made unclaimed";
    if (c.allowsElevation) {
      EXPECT_NE(fake.files, files) << c.what << ": nothing was done";
    }
    if (c.protectedFolder) {
      EXPECT_EQ(fake.elevatedRuns.size(), 1u) << c.what;
    }
    // Another copy presses now: it finds the folder free.
    fake.claimsTried = 0;
    FolderWorkClaim next;
    EXPECT_TRUE(next.Take()) << c.what;
  }
}

// The run as administrator works for its player's run, which holds the claim while it waits.
TEST(FolderWorkClaim, TheRunAsAdministratorClaimsNothing) {
  ResetFake();
  fake.files["extrans.dll"] = "x";
  fake.otherCopyAtWork = -1;  // as the waiting player's run looks to it
  fake.elevated = true;
  try {
    RunElevated("--elevated install 0 1");
    ADD_FAILURE() << "the elevated run did not end the process";
  } catch (const FakeProcessEnd& end) {
    EXPECT_EQ(end.exitCode, kElevatedDone);
  }
  EXPECT_EQ(fake.claimsTried, 0);
  EXPECT_EQ(fake.written, (std::vector<std::string>{"patch.xp3", "Tarnwick.exe"}));
}
}  // namespace
