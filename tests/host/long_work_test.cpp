// Long work: the progress an installation or a removal reports, and the player's 取消 after any of
// its steps or in the middle of a file, with or without originals kept. Whatever was cancelled,
// each file holds either what it held or its payload, and the next installation or removal sets
// everything right.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Folder = std::map<std::string, std::string>;

const char kMarker[] = "extrans.dll";
const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};

// Four files, one replacing a DLL of the player's, one in a folder the game has, one in a folder
// of its own, with and without originals kept.
TestRelease FourFilesRelease(bool keepOriginals) {
  TestRelease release = ThisGameRelease();
  ReleaseSpec& spec = release.spec;
  spec.archiveName = "patch2.xp3";
  spec.gameExecutable.reset();
  spec.files = {{"v", "version.dll", Removal::kDelete},
                {"t", "plugin\\textrender.tpm", Removal::kDelete},
                {"f", "fonts\\zh\\patchfont.ttf", Removal::kDelete}};
  release.archive = "XP3 unencrypted, the translation";
  release.fileContents = {"MZ loader", "MZ plugin", "a font"};
  spec.output = "LoaderPatch.exe";
  spec.keepOriginals = keepOriginals;
  spec.originalsFolder = "Loader.originals";
  return release;
}

const std::vector<std::string> kPayloadNames = {
    "patch2.xp3", "version.dll", "plugin\\textrender.tpm", "fonts\\zh\\patchfont.ttf"};

Folder GameFolder() {
  return {{kMarker, "x"},
          {"Tarnwick.exe", "MZ the game"},
          {"version.dll", "the player's own version.dll"},
          {"plugin\\krmovie.dll", "the game's plugin"}};
}

void StartInGame() {
  fake.files = GameFolder();
  fake.directories = {"plugin"};
}

Folder PayloadFiles(const TestRelease& release) {
  Folder files = GameFolder();
  files["patch2.xp3"] = release.archive;
  for (size_t i = 0; i < release.fileContents.size(); ++i)
    files[kPayloadNames[i + 1]] = release.fileContents[i];
  return files;
}

// The folder without the record and copies of originals.
Folder OutsideOriginals() {
  Folder files;
  for (const auto& [name, content] : fake.files)
    if (name.rfind("Loader.originals", 0) != 0) files[name] = content;
  return files;
}

uint64_t SharesOf(const std::vector<std::pair<std::string, uint64_t>>& steps) {
  uint64_t sum = 0;
  for (const auto& step : steps) sum += step.second;
  return sum;
}

void PlayerGoesOn() {
  fake.cancelAfterSteps = -1;
  fake.cancelInside.clear();
  fake.cancelled = false;
  fake.boxes.clear();
}

TEST(LongWork, EveryStepCountsTowardsAWholeOfThePayloadsBytes) {
  for (bool keep : {false, true}) {
    const TestRelease release = FourFilesRelease(keep);
    ResetFake(release);
    StartInGame();
    uint64_t bytes = release.archive.size();
    for (const std::string& content : release.fileContents) bytes += content.size();

    HandleInstallClicked();
    EXPECT_EQ(fake.progressDoing, "正在安装汉化") << keep;
    EXPECT_EQ(fake.progressWhole, bytes) << keep;
    EXPECT_EQ(SharesOf(fake.progressSteps), bytes) << keep;
    std::set<std::string> named;
    for (const auto& step : fake.progressSteps) named.insert(step.first);
    EXPECT_EQ(named, std::set<std::string>(kPayloadNames.begin(), kPayloadNames.end())) << keep;

    HandleUninstallClicked();
    EXPECT_EQ(fake.progressDoing, "正在卸载汉化") << keep;
    EXPECT_EQ(fake.progressWhole, bytes) << keep;
    EXPECT_EQ(SharesOf(fake.progressSteps), bytes) << keep;
    EXPECT_EQ(fake.boxes, (std::vector<FakeBox>{kInstalled, kRemoved})) << keep;
  }
}

// 取消 after each step in turn, or in the middle of each file: a box says so, nothing is half
// written, and pressing the button again finishes the installation; a removal then gives the
// folder back as it was.
TEST(LongWork, AnInstallationCancelledAnywhereLeavesEachFileWholeAndIsFinishedByTheNext) {
  for (bool keep : {false, true}) {
    const TestRelease release = FourFilesRelease(keep);
    const Folder installed = PayloadFiles(release);
    const size_t steps = keep ? 2 * kPayloadNames.size() : kPayloadNames.size();
    for (size_t cut = 0; cut < steps + kPayloadNames.size(); ++cut) {
      const std::string where = std::to_string(keep) + " at " + std::to_string(cut);
      ResetFake(release);
      StartInGame();
      if (cut < steps)
        fake.cancelAfterSteps = static_cast<int>(cut);
      else
        fake.cancelInside = kPayloadNames[cut - steps];
      HandleInstallClicked();
      // Stopped where it was: the steps not taken count for nothing.
      if (cut < steps) EXPECT_LT(SharesOf(fake.progressSteps), fake.progressWhole) << where;
      ASSERT_EQ(fake.boxes.size(), 1u) << where;
      EXPECT_EQ(fake.boxes[0].caption, "已取消") << where;
      EXPECT_EQ(fake.boxes[0].kind, FakeBoxKind::Information) << where;
      EXPECT_EQ(fake.boxes[0].text.rfind("安装已取消。", 0), 0u) << where;
      EXPECT_NE(fake.boxes[0].text.find("您可以随时再按“安装汉化”完成安装。"), std::string::npos)
          << where;
      const Folder before = GameFolder();
      for (const auto& [name, content] : OutsideOriginals()) {
        const bool asBefore = before.count(name) && before.at(name) == content;
        const bool asInstalled = installed.count(name) && installed.at(name) == content;
        EXPECT_TRUE(asBefore || asInstalled) << where << ": " << name;
      }

      PlayerGoesOn();
      HandleInstallClicked();
      EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << where;
      EXPECT_EQ(OutsideOriginals(), installed) << where;
      if (!keep) continue;
      HandleUninstallClicked();
      EXPECT_EQ(fake.files, GameFolder()) << where;
      EXPECT_EQ(fake.directories, std::set<std::string>{"plugin"}) << where;
    }
  }
}

TEST(LongWork, TheCancelledBoxNamesWhatWasInstalledAndWhatStayedAsItWas) {
  ResetFake(FourFilesRelease(false));
  StartInGame();
  fake.cancelInside = "plugin\\textrender.tpm";
  HandleInstallClicked();
  EXPECT_EQ(fake.boxes,
            (std::vector<FakeBox>{
                {"安装已取消。\n\n已安装的文件：\npatch2.xp3\nversion.dll\n\n"
                 "保持原样的文件：\nplugin\\textrender.tpm\nfonts\\zh\\patchfont.ttf\n\n"
                 "您可以随时再按“安装汉化”完成安装。",
                 FakeBoxKind::Information, "已取消", false}}));
  EXPECT_EQ(fake.files.count("plugin\\textrender.tpm"), 0u);
}

TEST(LongWork, ARemovalCancelledAnywhereIsFinishedByTheNext) {
  for (bool keep : {false, true}) {
    const TestRelease release = FourFilesRelease(keep);
    // Without originals, removal reads no file: it is cancelled between files only.
    const size_t cuts = keep ? 2 * kPayloadNames.size() : kPayloadNames.size();
    for (size_t cut = 0; cut < cuts; ++cut) {
      const std::string where = std::to_string(keep) + " at " + std::to_string(cut);
      ResetFake(release);
      StartInGame();
      HandleInstallClicked();
      PlayerGoesOn();
      if (cut < kPayloadNames.size())
        fake.cancelAfterSteps = static_cast<int>(cut);
      else
        fake.cancelInside = kPayloadNames[cut - kPayloadNames.size()];
      HandleUninstallClicked();
      ASSERT_EQ(fake.boxes.size(), 1u) << where;
      EXPECT_EQ(fake.boxes[0].caption, "已取消") << where;
      EXPECT_EQ(fake.boxes[0].text.rfind("卸载已取消。", 0), 0u) << where;

      PlayerGoesOn();
      HandleUninstallClicked();
      EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kRemoved}) << where;
      Folder expected = GameFolder();
      if (!keep) expected.erase("version.dll");  // nothing was kept of it
      EXPECT_EQ(fake.files, expected) << where;
    }
  }
}
}  // namespace
