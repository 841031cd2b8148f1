// The order the engine reads patch2.xp3, patch3.xp3, ... in: which names take part, where the
// chain ends, and the warnings before an installation the game would not read and a removal that
// would cut off archives the game reads now.
#include "patch/archive_order.h"

#include <gtest/gtest.h>

#include <set>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Folder = std::map<std::string, std::string>;

// Zero means the name is outside the chain, which begins at 2. Up to nine digits are taken, so
// 999999999 is the highest number and fits an unsigned long of 32 bits; the twenty-digit row would
// overflow even 64. A leading zero is refused because the game looks for patch3.xp3, never
// patch03.xp3.
TEST(ArchiveNumberOf, TakesTheNamesTheStartUpScriptLooksFor) {
  const struct {
    const char* name;
    unsigned long number;
  } cases[] = {
      {"patch2.xp3", 2},
      {"patch3.xp3", 3},
      {"PATCH3.XP3", 3},
      {"Patch3.Xp3", 3},
      {"patch10.xp3", 10},
      {"patch999999999.xp3", 999999999},
      {"patch.xp3", 0},
      {"patch1.xp3", 0},
      {"patch0.xp3", 0},
      {"patch03.xp3", 0},
      {"patch3.xp3.bak", 0},
      {"patch3.xp", 0},
      {"patch3", 0},
      {"patch3xp3", 0},
      {"patch 3.xp3", 0},
      {"patch-3.xp3", 0},
      {"patch+3.xp3", 0},
      {"apatch3.xp3", 0},
      {"sub\\patch3.xp3", 0},
      {"patch3.xp3\\a", 0},
      {"patch1000000000.xp3", 0},
      {"patch99999999999999999999.xp3", 0},
      {"ｐatch3.xp3", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchiveNumberOf(c.name), c.number) << c.name;
  // The way back from number to name is in lower case, whatever the file's own spelling; the
  // removal warnings below depend on that.
  EXPECT_STREQ(ArchiveNameOf(3).c_str(), "patch3.xp3");
  EXPECT_STREQ(ArchiveNameOf(12).c_str(), "patch12.xp3");
}

// The answer 1 means that not even patch2.xp3 is there, so no numbered archive is read. With 2, 3
// and 5 there the answer is 3: the 5 lies past the gap.
TEST(LastArchiveRead, StopsAtTheFirstMissingNumber) {
  const struct {
    std::set<unsigned long> there;
    unsigned long last;
  } cases[] = {
      {{}, 1}, {{2}, 2}, {{3}, 1}, {{3, 4}, 1}, {{2, 3}, 3}, {{2, 3, 5}, 3}, {{2, 4, 5}, 2},
  };
  for (const auto& c : cases) {
    // Records the questions as well as the answer, so a search that skips a number or goes on past
    // the gap fails even when its result is right.
    std::vector<unsigned long> asked;
    const unsigned long last = LastArchiveRead([&](unsigned long number) {
      asked.push_back(number);
      return c.there.count(number) != 0;
    });
    EXPECT_EQ(last, c.last);
    std::vector<unsigned long> upToTheGap;
    // The first missing number is asked about too, hence the + 1: for 2, 3 and 5 the list is 2, 3,
    // 4, and for an empty folder just 2.
    for (unsigned long number = 2; number <= c.last + 1; ++number) upToTheGap.push_back(number);
    EXPECT_EQ(asked, upToTheGap) << "asked from 2 upward, up to the first missing number";
  }
}

// The passage both warnings share. The wording is written out here and compared whole, so a change
// to the program's text has to be made here as well.
const std::string kHowTheGameReads =
    "游戏会按编号依次读取 patch2.xp3、patch3.xp3 等补丁文件，一旦缺少某个编号，"
    "后面的文件就都不会被读取。";

// `missing` is the first number absent from the chain, as a file name. `unread` holds the
// release's archives past it, each with a line break in front, spelled as the release spells them:
// PATCH3.XP3 stays in capitals.
FakeBox InstallWarning(const std::string& missing, const std::string& unread) {
  return {"游戏目录中没有 " + missing + "。\n\n" + kHowTheGameReads +
              "因此安装后，游戏不会读取本汉化补丁中的以下文件：" + unread +
              "\n\n游戏仍会显示原文，汉化不会生效。是否仍要安装？",
          FakeBoxKind::Warning, "补丁编号不连续"};
}

FakeBox RemovalWarning(const std::string& deleted, const std::string& unread) {
  return {"卸载汉化将删除 " + deleted + "。\n\n" + kHowTheGameReads +
              "因此卸载后，以下文件虽然仍留在游戏目录中，但游戏不会再读取，"
              "其中的内容（例如其他补丁）将不再生效：" +
              unread + "\n\n是否仍要卸载？",
          FakeBoxKind::Warning, "卸载后补丁编号不连续"};
}

const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦"};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功"};
const FakeBox kNotInstalled = {"您还没有安装汉化", FakeBoxKind::Information, "错误"};

// Two contents that differ, so that the bytes tell whether a file is the release's archive or
// someone else's.
const std::string kArchive = "XP3 the translation";
const std::string kOther = "XP3 another patch";

// This game's release with its archive under `archiveName` and further files of these names,
// each holding "file <name>"; the game executable stays the game's.
TestRelease Release(const std::string& archiveName, std::vector<std::string> files = {},
                    bool keepOriginals = false) {
  TestRelease release = ThisGameRelease();
  release.spec.archiveName = archiveName;
  release.spec.gameExecutable.reset();
  release.archive = kArchive;
  for (const std::string& name : files) {
    // A file's entry and its contents go into two separate lists and are matched by position, so
    // they have to be added together.
    release.spec.files.push_back({"f", name, Removal::kDelete});
    release.fileContents.push_back("file " + name);
  }
  release.spec.keepOriginals = keepOriginals;
  release.spec.originalsFolder = "Patch.originals";
  return release;
}

// The last two members have defaults: a row that ends after `before` has no extra folders and
// expects the installation to go ahead unasked.
struct InstallCase {
  const char* what;
  TestRelease release;
  Folder before;  // besides the marker
  std::set<std::string> directories = {};
  std::vector<FakeBox> warning = {};  // the warning, where there is one
};

// The chain is judged as it would stand after installing, with the folder's archives and the
// release's own together. With patch2.xp3 there and a release of 3 and 5, the game would read 2
// and 3 and stop at 4, so the warning names 4 as missing and only 5 as unread. Names outside the
// chain, names in subfolders and a folder called patch2.xp3 neither fill a gap nor raise a
// warning.
TEST(HandleInstallClicked, WarnsWhereTheGameWouldNotReadAnArchiveOfTheRelease) {
  const InstallCase cases[] = {
      {"patch3.xp3 with no patch2.xp3",
       Release("patch3.xp3"),
       {},
       {},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch3.xp3 beside a patch2.xp3", Release("patch3.xp3"), {{"patch2.xp3", kOther}}},
      {"patch3.xp3 beside a PATCH2.XP3", Release("patch3.xp3"), {{"PATCH2.XP3", kOther}}},
      {"PATCH3.XP3 with no patch2.xp3",
       Release("PATCH3.XP3"),
       {},
       {},
       {InstallWarning("patch2.xp3", "\nPATCH3.XP3")}},
      {"patch3.xp3 beside patch.xp3 only: it is outside the chain",
       Release("patch3.xp3"),
       {{"patch.xp3", kOther}},
       {},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch3.xp3 beside patch03.xp3",
       Release("patch3.xp3"),
       {{"patch03.xp3", kOther}},
       {},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch3.xp3 beside patch2.xp3.bak",
       Release("patch3.xp3"),
       {{"patch2.xp3.bak", kOther}},
       {},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch3.xp3 beside a folder named patch2.xp3",
       Release("patch3.xp3"),
       {},
       {"patch2.xp3"},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch3.xp3 beside sub\\patch2.xp3",
       Release("patch3.xp3"),
       {{"sub\\patch2.xp3", kOther}},
       {"sub"},
       {InstallWarning("patch2.xp3", "\npatch3.xp3")}},
      {"patch2.xp3 without patch.xp3", Release("patch2.xp3"), {}},
      {"patch.xp3", Release("patch.xp3"), {}},
      {"patch03.xp3, which the game never looks for", Release("patch03.xp3"), {}},
      {"patch3.xp3.bak", Release("patch3.xp3.bak"), {}},
      {"sub\\patch3.xp3: only the top of the folder counts",
       Release("patch.xp3", {"sub\\patch3.xp3"}),
       {},
       {"sub"}},
      {"patch2.xp3 and patch3.xp3 of the release: it fills the gap itself",
       Release("patch2.xp3", {"patch3.xp3"}),
       {}},
      {"patch4.xp3 beside patch2.xp3, no patch3.xp3",
       Release("patch4.xp3"),
       {{"patch2.xp3", kOther}},
       {},
       {InstallWarning("patch3.xp3", "\npatch4.xp3")}},
      {"patch3.xp3 and patch5.xp3 beside patch2.xp3, no patch4.xp3",
       Release("patch3.xp3", {"patch5.xp3"}),
       {{"patch2.xp3", kOther}},
       {},
       {InstallWarning("patch4.xp3", "\npatch5.xp3")}},
      {"patch3.xp3 and patch4.xp3 in an empty folder",
       Release("patch3.xp3", {"patch4.xp3"}),
       {},
       {},
       {InstallWarning("patch2.xp3", "\npatch3.xp3\npatch4.xp3")}},
      {"patch10.xp3 beside patch2.xp3 to patch9.xp3",
       Release("patch10.xp3"),
       {{"patch2.xp3", kOther},
        {"patch3.xp3", kOther},
        {"patch4.xp3", kOther},
        {"patch5.xp3", kOther},
        {"patch6.xp3", kOther},
        {"patch7.xp3", kOther},
        {"patch8.xp3", kOther},
        {"patch9.xp3", kOther}}},
  };
  for (const InstallCase& c : cases) {
    // Three runs a row: no answer prepared, No, and Yes. The first two must end alike, so a
    // question left unanswered counts as No. Rows without a warning install in all three.
    for (const std::vector<bool>& answers :
         {std::vector<bool>{}, std::vector<bool>{false}, std::vector<bool>{true}}) {
      const bool yes = !answers.empty() && answers[0];
      const std::string what = std::string(c.what) + (yes ? ", Yes" : ", No");
      ResetFake(c.release);
      fake.files = c.before;
      // The marker that the rows leave out. It goes in before the copy below is taken, so the
      // comparison after a No covers it too.
      fake.files["extrans.dll"] = "";
      fake.directories = c.directories;
      fake.goAheads = answers;
      const Folder before = fake.files;
      HandleInstallClicked();
      const bool installs = c.warning.empty() || yes;
      // The order matters: the question comes before the report of success, and after a No there
      // is no further box.
      std::vector<FakeBox> boxes = c.warning;
      if (installs) boxes.push_back(kInstalled);
      EXPECT_EQ(fake.boxes, boxes) << what;
      if (installs) {
        EXPECT_EQ(fake.files.at(c.release.spec.archiveName), kArchive) << what;
        // The further files and the archive. No game executable is counted, as Release() takes it
        // out.
        EXPECT_EQ(fake.written.size(), c.release.spec.files.size() + 1) << what;
      } else {
        EXPECT_EQ(fake.files, before) << what;
        EXPECT_EQ(fake.directories, c.directories) << what;
        // Equal files alone would also result from writing something and undoing it; the count of
        // changes rules that out.
        EXPECT_EQ(fake.changes, 0) << what << ": No writes nothing";
      }
    }
  }
}

// `removed` is looked at only where the removal goes ahead, that is, in rows without a warning and
// in the run answered Yes.
struct RemovalCase {
  const char* what;
  TestRelease release;
  Folder before;  // besides the marker
  std::vector<FakeBox> warning = {};
  Folder removed = {};  // what removal leaves besides the marker, where it goes ahead
};

// What counts is the difference between the chain now and the chain after removal. With the
// release's patch2.xp3 and the player's patch3.xp3 the game reads up to 3 now and nothing
// afterwards, so 3 is listed. With a patch4.xp3 in place of the 3, the game stops at 2 already;
// removal costs it nothing more and no question is asked.
TEST(HandleUninstallClicked, WarnsWhereTheGameWouldStopReadingAnArchiveThatStays) {
  const std::string kTheirs = "XP3 the player's";
  // The very bytes Release() gives a further file of this name. A further file is deleted only
  // while it holds them, so the row with other bytes there keeps patch2.xp3, and the chain with
  // it. The archive goes whatever it holds.
  const std::string kFile = "file patch2.xp3";
  const RemovalCase cases[] = {
      {"patch2.xp3 before the player's patch3.xp3",
       Release("patch2.xp3"),
       {{"patch2.xp3", kArchive}, {"patch3.xp3", kTheirs}},
       {RemovalWarning("patch2.xp3", "\npatch3.xp3")},
       {{"patch3.xp3", kTheirs}}},
      {"patch2.xp3 before the player's PATCH3.XP3 and patch4.xp3",
       Release("patch2.xp3"),
       {{"patch2.xp3", kArchive}, {"PATCH3.XP3", kTheirs}, {"patch4.xp3", kTheirs}},
       {RemovalWarning("patch2.xp3", "\npatch3.xp3\npatch4.xp3")},
       {{"PATCH3.XP3", kTheirs}, {"patch4.xp3", kTheirs}}},
      {"patch2.xp3 that holds other bytes: the archive goes whatever it holds",
       Release("patch2.xp3"),
       {{"patch2.xp3", kOther}, {"patch3.xp3", kTheirs}},
       {RemovalWarning("patch2.xp3", "\npatch3.xp3")},
       {{"patch3.xp3", kTheirs}}},
      {"patch3.xp3 between the player's patch2.xp3 and patch4.xp3",
       Release("patch3.xp3"),
       {{"patch2.xp3", kTheirs}, {"patch3.xp3", kArchive}, {"patch4.xp3", kTheirs}},
       {RemovalWarning("patch3.xp3", "\npatch4.xp3")},
       {{"patch2.xp3", kTheirs}, {"patch4.xp3", kTheirs}}},
      {"patch2.xp3 and the player's patch4.xp3, which the game does not read now",
       Release("patch2.xp3"),
       {{"patch2.xp3", kArchive}, {"patch4.xp3", kTheirs}},
       {},
       {{"patch4.xp3", kTheirs}}},
      {"patch3.xp3 installed past a gap, and the player's patch4.xp3",
       Release("patch3.xp3"),
       {{"patch3.xp3", kArchive}, {"patch4.xp3", kTheirs}},
       {},
       {{"patch4.xp3", kTheirs}}},
      {"patch2.xp3 and patch3.xp3 of the release, nothing after them",
       Release("patch2.xp3", {"patch3.xp3"}),
       {{"patch2.xp3", kArchive}, {"patch3.xp3", "file patch3.xp3"}}},
      {"the last archive, patch3.xp3, after the player's patch2.xp3",
       Release("patch3.xp3"),
       {{"patch2.xp3", kTheirs}, {"patch3.xp3", kArchive}},
       {},
       {{"patch2.xp3", kTheirs}}},
      {"a further file patch2.xp3 that holds the release's bytes",
       Release("patch.xp3", {"patch2.xp3"}),
       {{"patch.xp3", kArchive}, {"patch2.xp3", kFile}, {"patch3.xp3", kTheirs}},
       {RemovalWarning("patch2.xp3", "\npatch3.xp3")},
       {{"patch3.xp3", kTheirs}}},
      {"a further file patch2.xp3 that holds other bytes: it stays",
       Release("patch.xp3", {"patch2.xp3"}),
       {{"patch.xp3", kArchive}, {"patch2.xp3", kOther}, {"patch3.xp3", kTheirs}},
       {},
       {{"patch2.xp3", kOther}, {"patch3.xp3", kTheirs}}},
      {"sub\\patch2.xp3, beside the player's patch2.xp3 and patch3.xp3",
       Release("patch.xp3", {"sub\\patch2.xp3"}),
       {{"patch.xp3", kArchive},
        {"sub\\patch2.xp3", "file sub\\patch2.xp3"},
        {"patch2.xp3", kTheirs},
        {"patch3.xp3", kTheirs}},
       {},
       {{"patch2.xp3", kTheirs}, {"patch3.xp3", kTheirs}}},
  };
  for (const RemovalCase& c : cases) {
    for (const std::vector<bool>& answers :
         {std::vector<bool>{}, std::vector<bool>{false}, std::vector<bool>{true}}) {
      const bool yes = !answers.empty() && answers[0];
      const std::string what = std::string(c.what) + (yes ? ", Yes" : ", No");
      ResetFake(c.release);
      fake.files = c.before;
      fake.files["extrans.dll"] = "";
      // Needed by the one row with a file in sub; the others have it too, and it is not compared
      // afterwards.
      fake.directories = {"sub"};
      fake.goAheads = answers;
      const Folder before = fake.files;
      HandleUninstallClicked();
      const bool removes = c.warning.empty() || yes;
      std::vector<FakeBox> boxes = c.warning;
      if (!removes) {
        EXPECT_EQ(fake.boxes, boxes) << what;
        EXPECT_EQ(fake.files, before) << what;
        EXPECT_EQ(fake.changes, 0) << what << ": No deletes nothing";
        continue;
      }
      // Must stop the test on a mismatch: the lines below take the last box and the range before
      // it, which need at least one box.
      ASSERT_EQ(fake.boxes.size(), boxes.size() + 1) << what;
      EXPECT_EQ(std::vector<FakeBox>(fake.boxes.begin(), fake.boxes.end() - 1), boxes) << what;
      // Only the caption is compared, so these rows do not fix the closing message's text. The
      // test of kept originals below compares that box whole.
      EXPECT_EQ(fake.boxes.back().caption, "成功") << what;
      Folder left = fake.files;
      // The expected folders are written without the marker, so it is taken out first. After that,
      // a file wrongly left and a file wrongly deleted both show as a difference.
      left.erase("extrans.dll");
      EXPECT_EQ(left, c.removed) << what;
    }
  }
}

// The release's patch2.xp3 is absent while a patch3.xp3 is there. The check for an installation
// has to come first, or the player could be asked about a removal that has nothing to remove.
TEST(HandleUninstallClicked, SaysNothingIsInstalledBeforeAnyWarning) {
  ResetFake(Release("patch2.xp3"));
  fake.files = {{"extrans.dll", ""}, {"patch3.xp3", kOther}};
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kNotInstalled});
  EXPECT_EQ(fake.files.count("patch3.xp3"), 1u);
}

// Installs `release` over `folder` as the player did, answering Yes to any warning.
void InstallOver(const TestRelease& release, const Folder& folder) {
  // Starts the fake afresh for this release, so a test sets its own answers after calling this,
  // not before.
  ResetFake(release);
  fake.files = folder;
  fake.files["extrans.dll"] = "";
  fake.goAheads = {true};
  HandleInstallClicked();
  // A failed ASSERT in a helper leaves the helper only; the calling test goes on, with the failure
  // recorded.
  ASSERT_EQ(fake.boxes.back(), kInstalled);
  // Drops the installation's boxes, so the callers' counts and comparisons see those of the
  // removal alone.
  fake.boxes.clear();
}

// The release keeps originals here. In the first row the player's own patch2.xp3 was replaced and
// comes back on removal, so number 2 stays filled and patch3.xp3 is still read. In the second
// there was none to keep, so removal opens a gap at 2.
TEST(HandleUninstallClicked, AsksNothingWhereTheOriginalKeptOfTheArchiveComesBack) {
  const std::string kTheirs = "XP3 the player's";
  const struct {
    const char* what;
    Folder before;  // when installing, besides the marker
    std::vector<FakeBox> warning;
    Folder removed;  // besides the marker
  } cases[] = {
      {"an original patch2.xp3 kept: it is given back",
       {{"patch2.xp3", kOther}, {"patch3.xp3", kTheirs}},
       {},
       {{"patch2.xp3", kOther}, {"patch3.xp3", kTheirs}}},
      {"nothing kept: the archive goes",
       {{"patch3.xp3", kTheirs}},
       {RemovalWarning("patch2.xp3", "\npatch3.xp3")},
       {{"patch3.xp3", kTheirs}}},
  };
  for (const auto& c : cases) {
    InstallOver(Release("patch2.xp3", {}, true), c.before);
    // Yes is ready in both rows, but only the second should use it. In the first the box count
    // below shows that no question came up.
    fake.goAheads = {true};
    HandleUninstallClicked();
    ASSERT_EQ(fake.boxes.size(), c.warning.size() + 1) << c.what;
    EXPECT_EQ(std::vector<FakeBox>(fake.boxes.begin(), fake.boxes.end() - 1), c.warning) << c.what;
    EXPECT_EQ(fake.boxes.back(), kRemoved) << c.what;
    Folder left = fake.files;
    left.erase("extrans.dll");
    EXPECT_EQ(left, c.removed) << c.what;
  }
}

TEST(HandleUninstallClicked, WarnsOfAnArchiveAnEarlierVersionInstalled) {
  // Version 1 carried patch2.xp3 as a further file; this one no longer does.
  TestRelease older = Release("patch.xp3", {"patch2.xp3"}, true);
  InstallOver(older, {{"patch3.xp3", kOther}});
  // Changes the release the program carries while the folder stays as the older one left it;
  // InstallOver would start the fake afresh. The new release does not list patch2.xp3, so the
  // warning expected below cannot come from its list of files.
  CarryRelease(Release("patch.xp3", {}, true));
  // Answering No lets the last check show that the older archive and the player's patch3.xp3 are
  // both still there.
  fake.goAheads = {false};
  const Folder before = fake.files;
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{RemovalWarning("patch2.xp3", "\npatch3.xp3")});
  EXPECT_EQ(fake.files, before);
}

// Three boxes are expected: the warning, the failure in the protected folder, whose retry starts
// the elevated run, and the outcome. The chain is still broken when that run starts, so it would
// have reason to ask again and must not.
TEST(RunElevated, NeverAsksAboutTheArchivesOrder) {
  // A protected folder: the player's run asks, and its run as administrator does the work.
  const struct {
    const char* what;
    TestRelease release;
    Folder before;
    // The handler to call, which lets one loop cover installing and removing.
    Routine press;
    FakeBox warning;
    const char* failedCaption;
    Folder after;  // besides the marker
  } cases[] = {
      {"install patch3.xp3 with no patch2.xp3",
       Release("patch3.xp3"),
       {},
       HandleInstallClicked,
       InstallWarning("patch2.xp3", "\npatch3.xp3"),
       "安装失败",
       {{"patch3.xp3", kArchive}}},
      {"remove patch2.xp3 before the player's patch3.xp3",
       Release("patch2.xp3"),
       {{"patch2.xp3", kArchive}, {"patch3.xp3", kOther}},
       HandleUninstallClicked,
       RemovalWarning("patch2.xp3", "\npatch3.xp3"),
       "卸载失败",
       {{"patch3.xp3", kOther}}},
  };
  for (const auto& c : cases) {
    ResetFake(c.release);
    fake.files = c.before;
    fake.files["extrans.dll"] = "";
    fake.protectedFolder = true;
    fake.goAheads = {true};
    // Accepts the offer to try again after the failure, which leads to the one elevated run
    // counted below.
    fake.retries = {true};
    c.press();
    EXPECT_EQ(fake.elevatedRuns.size(), 1u) << c.what;
    // The boxes are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(fake.boxes.size(), 3u) << c.what;
    EXPECT_EQ(fake.boxes[0], c.warning) << c.what;
    EXPECT_EQ(fake.boxes[1].caption, c.failedCaption) << c.what;
    EXPECT_NE(fake.boxes[2].caption, c.warning.caption) << c.what << ": asked once only";
    Folder left = fake.files;
    left.erase("extrans.dll");
    // Shows that the elevated run did the work and did not merely stay silent: patch3.xp3 is
    // installed although patch2.xp3 is missing, and in the other row patch2.xp3 is gone.
    EXPECT_EQ(left, c.after) << c.what;
  }
}
}  // namespace
