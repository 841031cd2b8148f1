// The game folder is the player's and any program's: a link anywhere on a path is never gone
// through, a file or folder of the wrong kind is named as such, and neither is ever taken for a
// protected folder, in the player's run or the administrator's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "patch/elevation.h"
#include "patch/handlers.h"
#include "patch/removal.h"
#include "tests/host/fake_platform.h"

namespace {
using Folder = std::map<std::string, std::string>;

const char kFolder[] = "OptionsPatch.originals";
const std::string kRecord = std::string(kFolder) + "\\record.txt";
const std::string kLink =
    "这是一个链接（符号链接、目录联接或挂载点）。为了不改动游戏目录以外的文件，"
    "本程序不会经由链接读取、写入或删除任何文件。\n"
    "请把这个链接移出游戏目录或删除它（删除链接不会删除它所指向的文件），然后再试一次。";
const std::string kWrongKind =
    "这里已有一个同名的文件或文件夹，但类型不对（本该是文件的地方是文件夹，"
    "或本该是文件夹的地方是文件）。\n请把它改名或移到别处，然后再试一次。";

const std::string kNotAFile =
    "这不是普通文件，也不是文件夹，而是一个管道或设备。本程序不会读取、写入或删除这类项目。\n"
    "请把它删除或移出游戏目录，然后再试一次。";

TestRelease Keeping(bool keeps) {
  TestRelease release = ThisGameRelease();
  release.spec.output = "OptionsPatch.exe";
  release.spec.keepOriginals = keeps;
  return release;
}

const Folder kGame = {{"extrans.dll", "MZ engine plugin"},
                      {"patch.xp3", "XP3 the game's own update"},
                      {"Tarnwick.exe", "MZ the game as bought"}};

struct Case {
  const char* what;
  bool keeps;
  std::set<std::string> links;
  Folder more;  // besides the game's files
  std::set<std::string> folders;
  void (*press)();
  std::string box;  // its text, lead aside: the failures
  Folder written;   // what the press wrote all the same, by name; none: it stopped every file,
                    // also in a protected folder
};

TEST(UntrustedFolder, ALinkOrAnEntryOfTheWrongKindIsNamedAndNeverGoneThrough) {
  const TestRelease plain = Keeping(false);
  const Folder executableWritten = {{"Tarnwick.exe", plain.gameExecutable}};
  const Folder archiveWritten = {{"patch.xp3", plain.archive}};
  const Case cases[] = {
      {"the archive a link: install",
       false,
       {"patch.xp3"},
       {},
       {},
       HandleInstallClicked,
       "\n\npatch.xp3\n原因：" + kLink,
       executableWritten},
      {"the archive a link: removal",
       false,
       {"patch.xp3"},
       {},
       {},
       HandleUninstallClicked,
       "\n\npatch.xp3\n原因：" + kLink,
       {}},
      {"the folder of originals a link: install",
       true,
       {kFolder},
       {},
       {},
       HandleInstallClicked,
       "\n\n" + std::string(kFolder) + "\n原因：" + kLink,
       {}},
      {"the folder of originals a link: removal",
       true,
       {kFolder},
       {},
       {},
       HandleUninstallClicked,
       "\n\n" + std::string(kFolder) + "\n原因：" + kLink,
       {}},
      {"the record a link",
       true,
       {kRecord},
       {},
       {kFolder},
       HandleUninstallClicked,
       "\n\n" + kRecord + "\n原因：" + kLink,
       {}},
      {"the game executable a link: install",
       false,
       {"Tarnwick.exe"},
       {},
       {},
       HandleInstallClicked,
       "\n\nTarnwick.exe\n原因：" + kLink,
       archiveWritten},
      {"the folder of originals a file",
       true,
       {},
       {{kFolder, "a file of the player's"}},
       {},
       HandleInstallClicked,
       "\n\n" + std::string(kFolder) + "\n原因：" + kWrongKind,
       {}},
      {"the record a folder",
       true,
       {},
       {},
       {kFolder, kRecord},
       HandleUninstallClicked,
       "\n\n" + kRecord + "\n原因：" + kWrongKind,
       {}},
  };
  for (const Case& c : cases) {
    for (bool protectedFolder : {false, true}) {
      if (protectedFolder && !c.written.empty()) continue;
      const std::string what =
          std::string(c.what) + (protectedFolder ? ", in a protected folder" : "");
      ResetFake(Keeping(c.keeps));
      fake.files = kGame;
      fake.files.insert(c.more.begin(), c.more.end());
      fake.directories = c.folders;
      fake.links = c.links;
      fake.protectedFolder = protectedFolder;
      fake.retries = {true};  // Retry, once: never as administrator
      Folder expected = fake.files;
      c.press();
      for (const auto& [name, content] : c.written) expected[name] = content;
      EXPECT_EQ(fake.files, expected) << what;
      EXPECT_TRUE(fake.elevatedRuns.empty()) << what;
      ASSERT_EQ(fake.boxes.size(), 2u) << what;
      const std::string& text = fake.boxes[0].text;
      const std::string failures = text.substr(std::min(text.find("\n\n"), text.size()));
      EXPECT_EQ(failures, c.box) << what;
      EXPECT_EQ(fake.boxes[0].kind, FakeBoxKind::Retry) << what;
    }
  }
}

// A plugin in a folder of the game's: what stands in the way, on it or at it, is named itself.
TestRelease WithPlugin(bool keeps) {
  TestRelease release = Keeping(keeps);
  release.spec.files = {{"t", "plugin\\textrender.tpm", Removal::kDelete}};
  release.fileContents = {"MZ plugin"};
  return release;
}

struct InTheWay {
  const char* what;
  bool keeps;
  std::set<std::string> links, nonFiles;
  Folder more;
  std::set<std::string> folders;
  void (*press)();
  std::string box;  // the failures, lead aside
};

TEST(UntrustedFolder, WhatStandsInTheWayIsNamedItselfAndNeverTakenForAProtectedFolder) {
  const std::string plugin = "\n\nplugin\n原因：";
  const std::string atPlugin = "\n\nplugin\\textrender.tpm\n原因：";
  const InTheWay cases[] = {
      {"the plugin's folder a link: install",
       false,
       {"plugin"},
       {},
       {},
       {},
       HandleInstallClicked,
       plugin + kLink},
      {"the plugin's folder a link, originals kept: install",
       true,
       {"plugin"},
       {},
       {},
       {},
       HandleInstallClicked,
       plugin + kLink},
      {"the plugin's folder a link: removal",
       false,
       {"plugin"},
       {},
       {},
       {},
       HandleUninstallClicked,
       plugin + kLink},
      {"the plugin's folder a file: install",
       false,
       {},
       {},
       {{"plugin", "a file of the player's"}},
       {},
       HandleInstallClicked,
       plugin + kWrongKind},
      {"a pipe at the plugin: install",
       false,
       {},
       {"plugin\\textrender.tpm"},
       {},
       {"plugin"},
       HandleInstallClicked,
       atPlugin + kNotAFile},
      {"a pipe at the plugin, originals kept: install",
       true,
       {},
       {"plugin\\textrender.tpm"},
       {},
       {"plugin"},
       HandleInstallClicked,
       atPlugin + kNotAFile},
      {"a pipe at the plugin: removal",
       false,
       {},
       {"plugin\\textrender.tpm"},
       {},
       {"plugin"},
       HandleUninstallClicked,
       atPlugin + kNotAFile},
      {"a pipe where the plugin's folder belongs: install",
       false,
       {},
       {"plugin"},
       {},
       {},
       HandleInstallClicked,
       plugin + kNotAFile},
  };
  for (const InTheWay& c : cases) {
    for (bool protectedFolder : {false, true}) {
      // Keeping originals, the folder for them is what a protected folder refuses first.
      if (protectedFolder && c.keeps) continue;
      const std::string what =
          std::string(c.what) + (protectedFolder ? ", in a protected folder" : "");
      ResetFake(WithPlugin(c.keeps));
      fake.files = kGame;
      fake.files.insert(c.more.begin(), c.more.end());
      fake.directories = c.folders;
      fake.links = c.links;
      fake.nonFiles = c.nonFiles;
      fake.protectedFolder = protectedFolder;
      fake.retries = {true};  // Retry, once
      const Folder before = fake.files;
      c.press();
      for (const auto& [name, content] : before) {
        if (name.rfind("plugin", 0) == 0) EXPECT_EQ(fake.files.at(name), content) << what;
      }
      EXPECT_EQ(fake.files.count("plugin\\textrender.tpm"), 0u) << what;
      ASSERT_GE(fake.boxes.size(), 2u) << what;
      const std::string& text = fake.boxes[0].text;
      const std::string failures = text.substr(std::min(text.find("\n\n"), text.size()));
      if (protectedFolder) {
        // The other files are the protected folder's; the item in the way is told as itself.
        const size_t at = failures.find(c.box);
        ASSERT_NE(at, std::string::npos) << what << "\n" << failures;
        EXPECT_TRUE(at + c.box.size() == failures.size() ||
                    failures.compare(at + c.box.size(), 2, "\n\n") == 0)
            << what << "\n"
            << failures;
      } else {
        EXPECT_EQ(failures, c.box) << what;
        EXPECT_TRUE(fake.elevatedRuns.empty()) << what;
        EXPECT_EQ(text.find("管理员"), std::string::npos) << what;
      }
      EXPECT_EQ(fake.boxes[0].kind, FakeBoxKind::Retry) << what;
    }
  }
}

// A kept original that became a link, or a pipe, is named where it lies, in the originals folder:
// the game's file it would go back to is not at fault.
TEST(UntrustedFolder, AKeptCopyInTheWayIsNamedInTheOriginalsFolder) {
  const std::string copy = std::string(kFolder) + "\\Tarnwick.exe";
  for (bool link : {true, false}) {
    ResetFake(Keeping(true));
    fake.files = kGame;
    HandleInstallClicked();
    ASSERT_EQ(fake.files.count(copy), 1u) << "the original was kept";
    fake.files.erase(copy);
    (link ? fake.links : fake.nonFiles) = {copy};
    fake.boxes.clear();
    fake.retries = {true};
    const Folder before = fake.files;
    HandleUninstallClicked();
    ASSERT_GE(fake.boxes.size(), 2u) << link;
    const std::string& text = fake.boxes[0].text;
    EXPECT_EQ(text.substr(std::min(text.find("\n\n"), text.size())),
              "\n\n" + copy + "\n原因：" + (link ? kLink : kNotAFile))
        << link;
    EXPECT_EQ(fake.files.at("Tarnwick.exe"), before.at("Tarnwick.exe")) << link;
    EXPECT_TRUE(fake.elevatedRuns.empty()) << link;
  }
}

TEST(UntrustedFolder, AFolderWhereAFileIsRemovedIsNoFileRemoved) {
  ResetFake(Keeping(false));
  fake.directories = {"patch.xp3"};
  EXPECT_EQ(RemoveFileBesideProgram("patch.xp3").fault, FileFault::WrongKind);
  fake.directories.clear();
  EXPECT_FALSE(RemoveFileBesideProgram("patch.xp3").failed()) << "nothing there: removed";
}

// The administrator's run is started for a folder it trusts no more than the player's run does.
TEST(UntrustedFolder, TheAdministratorsRunMakesEveryCheckItself) {
  for (const char* arguments : {"--elevated install 0 1", "--elevated remove 0 1"}) {
    ResetFake(Keeping(true));
    fake.files = kGame;
    fake.links = {kFolder};
    fake.elevated = true;
    const Folder before = fake.files;
    unsigned long exitCode = 0;
    try {
      RunElevated(arguments);
    } catch (const FakeProcessEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, kElevatedSomeFailed) << arguments;
    EXPECT_EQ(fake.elevatedAnswer, "hh") << arguments;  // a link in the way of each file
    EXPECT_EQ(fake.files, before) << arguments;
  }
}
}  // namespace
