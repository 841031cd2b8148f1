// A release of many files, some in folders, with or without the game executable: what
// installation and removal leave in the folder, which folders they make and take away, what the
// boxes name, and a newer version of the patch over an older one.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Folder = std::map<std::string, std::string>;
using Folders = std::set<std::string>;

const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const FakeBox kRemoved = {"汉化卸载成功，感谢使用！", FakeBoxKind::Information, "成功", false};

const char kMarker[] = "extrans.dll";
const std::string kGameFont = "the game's own font";

// A loader patch with a plugin: no game executable, a DLL beside the game, a plugin in a folder
// the game already has, a font in a folder of its own that stays on removal.
TestRelease LoaderRelease(bool keepOriginals, const std::string& version = "1.0") {
  TestRelease release = ThisGameRelease();
  ReleaseSpec& spec = release.spec;
  spec.archiveName = "patch2.xp3";
  spec.gameExecutable.reset();
  spec.files = {{"v", "version.dll", Removal::kDelete},
                {"t", "plugin\\textrender.tpm", Removal::kDelete},
                {"f", "fonts\\zh\\patchfont.ttf", Removal::kKeep}};
  release.archive = "XP3 unencrypted " + version;
  release.fileContents = {"MZ loader " + version, "MZ plugin " + version, "font " + version};
  spec.output = "LoaderPatch.exe";
  spec.keepOriginals = keepOriginals;
  spec.originalsFolder = "Loader.originals";
  return release;
}

Folder Installed(const std::string& version) {
  return {{kMarker, "x"},
          {"Tarnwick.exe", "MZ the game"},
          {"patch2.xp3", "XP3 unencrypted " + version},
          {"version.dll", "MZ loader " + version},
          {"plugin\\textrender.tpm", "MZ plugin " + version},
          {"plugin\\krmovie.dll", "the game's plugin"},
          {"fonts\\zh\\patchfont.ttf", "font " + version}};
}

void StartInGame() {
  fake.files = {{kMarker, "x"},
                {"Tarnwick.exe", "MZ the game"},
                {"plugin\\krmovie.dll", "the game's plugin"}};
  fake.directories = {"plugin"};
}

TEST(ManyFiles, InstallationWritesEveryFileInItsOrderAndMakesTheFoldersItNeeds) {
  for (bool keep : {false, true}) {
    ResetFake(LoaderRelease(keep));
    StartInGame();
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << keep;
    std::vector<std::string> payloads;
    for (const std::string& name : fake.written)
      if (name.find(".originals") == std::string::npos) payloads.push_back(name);
    EXPECT_EQ(payloads,
              (std::vector<std::string>{"patch2.xp3", "version.dll", "plugin\\textrender.tpm",
                                        "fonts\\zh\\patchfont.ttf"}))
        << keep;
    Folder files = fake.files;
    files.erase("Loader.originals\\record.txt");
    EXPECT_EQ(files, Installed("1.0")) << keep;
    EXPECT_TRUE(fake.directories.count("fonts") && fake.directories.count("fonts\\zh")) << keep;
  }
}

TEST(ManyFiles, RemovalDeletesWhatGoesWithThePatchAndTheFoldersItMadeOnly) {
  const struct {
    bool keep;
    Folder left;
    Folders folders;
  } cases[] = {
      // Without a record there is no telling a folder it made from one that was there.
      {false,
       {{kMarker, "x"},
        {"Tarnwick.exe", "MZ the game"},
        {"plugin\\krmovie.dll", "the game's plugin"},
        {"fonts\\zh\\patchfont.ttf", "font 1.0"}},
       {"plugin", "fonts", "fonts\\zh"}},
      {true,
       {{kMarker, "x"},
        {"Tarnwick.exe", "MZ the game"},
        {"plugin\\krmovie.dll", "the game's plugin"},
        {"fonts\\zh\\patchfont.ttf", "font 1.0"}},
       {"plugin", "fonts", "fonts\\zh"}},
  };
  for (const auto& c : cases) {
    ResetFake(LoaderRelease(c.keep));
    StartInGame();
    HandleInstallClicked();
    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back(), kRemoved) << c.keep;
    EXPECT_EQ(fake.files, c.left) << c.keep;
    EXPECT_EQ(fake.directories, c.folders) << c.keep;
  }
}

// Without originals kept, removal deletes a file only where it holds the release's bytes: the
// player's own file of that name, never installed or put back since, stays and is named. The
// archive goes whatever it holds, and the game's program stays.
TEST(ManyFiles, RemovalWithoutARecordDeletesOnlyWhatHoldsTheReleasesBytes) {
  const std::string lead =
      "汉化卸载成功，感谢使用！\n\n以下文件与汉化补丁中的不同（可能不是本汉化安装的，"
      "或是安装之后又被改动过），为了不误删您的文件，本程序没有删除它们：";
  const struct {
    const char* what;
    bool installFirst;
    Folder player;  // what the folder holds then
    std::string box;
  } cases[] = {
      {"never installed: another mod's DLL and the game's own plugin",
       false,
       {{"version.dll", "MZ another mod's loader"},
        {"plugin\\textrender.tpm", "MZ the game's own plugin"},
        {"patch2.xp3", "XP3 somebody's archive"}},
       lead + "\nversion.dll\nplugin\\textrender.tpm"},
      {"installed, then the store put the game's plugin back",
       true,
       {{"plugin\\textrender.tpm", "MZ the game's own plugin"}},
       lead + "\nplugin\\textrender.tpm"},
      {"installed", true, {}, kRemoved.text},
  };
  for (const auto& c : cases) {
    ResetFake(LoaderRelease(false));
    StartInGame();
    if (c.installFirst) HandleInstallClicked();
    for (const auto& [name, content] : c.player) fake.files[name] = content;
    HandleUninstallClicked();
    Folder left = {{kMarker, "x"},
                   {"Tarnwick.exe", "MZ the game"},
                   {"plugin\\krmovie.dll", "the game's plugin"}};
    if (c.installFirst) left["fonts\\zh\\patchfont.ttf"] = "font 1.0";
    for (const auto& [name, content] : c.player)
      if (name != "patch2.xp3") left[name] = content;
    EXPECT_EQ(fake.files, left) << c.what;
    ASSERT_FALSE(fake.boxes.empty()) << c.what;
    EXPECT_EQ(fake.boxes.back().text, c.box) << c.what;
  }
  // Only files of the player's: nothing of the translation's is there to remove.
  ResetFake(LoaderRelease(false));
  StartInGame();
  fake.files["version.dll"] = "MZ another mod's loader";
  const Folder before = fake.files;
  HandleUninstallClicked();
  EXPECT_EQ(fake.files, before);
  const FakeBox notInstalled = {"您还没有安装汉化", FakeBoxKind::Information, "错误", false};
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{notInstalled});
}

TEST(ManyFiles, WithOriginalsKeptRemovalTakesTheFoldersItMadeOnceEmpty) {
  TestRelease release = LoaderRelease(true);
  release.spec.files[2].removal = Removal::kDelete;  // the font goes too
  ResetFake(release);
  StartInGame();
  fake.files["plugin\\textrender.tpm"] = "the game's own text renderer";
  fake.files["fonts\\zh\\patchfont.ttf"] = kGameFont;  // a font of that name was there
  fake.directories.insert({"fonts", "fonts\\zh"});
  HandleInstallClicked();
  EXPECT_EQ(fake.files.at("Loader.originals\\plugin\\textrender.tpm"),
            "the game's own text renderer");
  EXPECT_EQ(fake.files.at("Loader.originals\\fonts\\zh\\patchfont.ttf"), kGameFont);
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes.back(), kRemoved);
  EXPECT_EQ(fake.files, (Folder{{kMarker, "x"},
                                {"Tarnwick.exe", "MZ the game"},
                                {"plugin\\krmovie.dll", "the game's plugin"},
                                {"plugin\\textrender.tpm", "the game's own text renderer"},
                                {"fonts\\zh\\patchfont.ttf", kGameFont}}));
  // Every folder was there before: none goes, and the originals folder is gone whole.
  EXPECT_EQ(fake.directories, (Folders{"plugin", "fonts", "fonts\\zh"}));

  ResetFake(release);
  StartInGame();
  HandleInstallClicked();
  fake.files["fonts\\readme.txt"] = "the player's note";  // put in a folder the patch made
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes.back(), kRemoved);
  EXPECT_EQ(fake.directories, (Folders{"plugin", "fonts"}));
  EXPECT_EQ(fake.files.count("fonts\\readme.txt"), 1u);
  // What the folder holds is the player's now: no record stays behind for it.
  EXPECT_EQ(fake.files.count("Loader.originals\\record.txt"), 0u);
}

// Wherever an install ends (a file written, a folder made, a copy kept, the record), removal
// leaves the folder as it was, but for the font that stays.
TEST(ManyFiles, AnInstallEndedAnywhereIsRemovedWithTheFoldersItMade) {
  int points = 0;
  for (int after = 1;; ++after) {
    ResetFake(LoaderRelease(true));
    StartInGame();
    fake.files["version.dll"] = "the player's own version.dll";
    const Folder before = fake.files;
    const Folders foldersBefore = fake.directories;
    fake.endAfterChanges = after;
    try {
      HandleInstallClicked();
      break;
    } catch (const FakeProcessEnd&) {
      ++points;
    }
    fake.endAfterChanges = 0;
    HandleUninstallClicked();
    Folder files = fake.files;
    const bool fontWritten = files.erase("fonts\\zh\\patchfont.ttf") == 1;
    EXPECT_EQ(files, before) << "ended after change " << after;
    Folders folders = fake.directories;
    if (fontWritten) {
      folders.erase("fonts");
      folders.erase("fonts\\zh");
    }
    EXPECT_EQ(folders, foldersBefore) << "ended after change " << after;
  }
  EXPECT_GE(points, 8);
}

TEST(ManyFiles, ANewerVersionOverAnOlderOneKeepsTheGamesOriginalsNotTheOlderPatch) {
  ResetFake(LoaderRelease(true, "1.0"));
  StartInGame();
  fake.files["version.dll"] = "the player's own version.dll";
  const Folder before = fake.files;
  const Folders foldersBefore = fake.directories;
  HandleInstallClicked();
  CarryRelease(LoaderRelease(true, "1.1"));  // the same folder, the newer program
  HandleInstallClicked();
  EXPECT_EQ(fake.boxes.back(), kInstalled);
  Folder installed = Installed("1.1");
  installed["Loader.originals\\version.dll"] = "the player's own version.dll";
  Folder files = fake.files;
  files.erase("Loader.originals\\record.txt");
  EXPECT_EQ(files, installed) << "1.0's files are the patch's own, not originals to keep";
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes.back(), kRemoved);
  Folder left = before;
  left["fonts\\zh\\patchfont.ttf"] = "font 1.1";  // kept on removal, as the release says
  EXPECT_EQ(fake.files, left);
  Folders folders = foldersBefore;
  folders.insert({"fonts", "fonts\\zh"});
  EXPECT_EQ(fake.directories, folders);
}

// 1.1 no longer carries 1.0's plugin: its removal still gives the player's plugin back, deletes
// nothing else of 1.0's and leaves no empty folder in the originals folder.
TEST(ManyFiles, ANewerVersionThatDropsAFileGivesItsOriginalBackOnRemoval) {
  ResetFake(LoaderRelease(true, "1.0"));
  StartInGame();
  fake.files["plugin\\textrender.tpm"] = "MZ the game's own text renderer";
  const Folder before = fake.files;
  const Folders foldersBefore = fake.directories;
  HandleInstallClicked();
  TestRelease newer = LoaderRelease(true, "1.1");
  newer.spec.files.erase(newer.spec.files.begin() + 1);  // the plugin
  newer.fileContents.erase(newer.fileContents.begin() + 1);
  CarryRelease(newer);
  HandleInstallClicked();
  EXPECT_EQ(fake.files.at("plugin\\textrender.tpm"), "MZ plugin 1.0");
  HandleUninstallClicked();
  EXPECT_EQ(fake.boxes.back(), kRemoved);
  Folder left = before;
  left["fonts\\zh\\patchfont.ttf"] = "font 1.1";  // kept on removal, as the release says
  EXPECT_EQ(fake.files, left);
  Folders folders = foldersBefore;
  folders.insert({"fonts", "fonts\\zh"});
  EXPECT_EQ(fake.directories, folders);
}

TEST(ManyFiles, BoxesNameEachFileWithItsFolderAndCountThoseTheyDoNotName) {
  TestRelease release = ThisGameRelease();
  for (int i = 0; i < 12; ++i) {
    release.spec.files.push_back({"f", "data\\file" + std::to_string(i) + ".txt"});
    release.fileContents.push_back("loose file");
  }
  ResetFake(release);
  fake.files = {{kMarker, "x"}};
  for (int i = 0; i < 12; ++i)
    fake.failingWrites["data\\file" + std::to_string(i) + ".txt"] = {FileFault::InUse, "in use"};
  HandleInstallClicked();
  ASSERT_EQ(fake.boxes.size(), 1u);
  const std::string& text = fake.boxes[0].text;
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(text.find("\n\ndata\\file" + std::to_string(i) + ".txt\n原因：in use\n"),
              std::string::npos)
        << i;
  EXPECT_EQ(text.find("data\\file8.txt"), std::string::npos);
  EXPECT_NE(text.find("\n\n……另有 4 个文件也未能完成。"), std::string::npos) << text;
  EXPECT_EQ(fake.files.at("patch.xp3"), release.archive);
  EXPECT_EQ(fake.files.at("Tarnwick.exe"), release.gameExecutable);
}

TEST(ManyFiles, AProtectedFolderIsDoneAsAdministratorNamingTheFilesByNumber) {
  for (bool keep : {false, true}) {
    ResetFake(LoaderRelease(keep));
    StartInGame();
    fake.protectedFolder = true;
    fake.retries = {true, true};
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes.back(), kInstalled) << keep;
    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back(), kRemoved) << keep;
    // Removal without a record touches only the files that go with the patch: not the font.
    EXPECT_EQ(fake.elevatedRuns,
              (std::vector<std::string>{"--elevated install 0-3",
                                        keep ? "--elevated remove 0-3" : "--elevated remove 0-2"}))
        << keep;
    EXPECT_EQ(fake.files.count("version.dll"), 0u) << keep;
    EXPECT_EQ(fake.files.count("fonts\\zh\\patchfont.ttf"), 1u) << keep;
  }
}
}  // namespace
