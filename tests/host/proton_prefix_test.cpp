// Under Proton a Steam game reads the DLL overrides of its own prefix only: installation's box
// tells a player whose run is in another prefix how the game gets them, and says nothing more on
// Windows, in the game's prefix, or where nothing says which Steam game the folder is.
#include <gtest/gtest.h>

#include <string>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
const char kGame[] = "1234560";
const char kInstalled[] = "汉化安装成功";

// The release of this game with one loader DLL, several (one of them in a folder, where none
// is overridden, and one the system lacks), or none.
enum class Loaders { One, Several, None };

TestRelease ReleaseWith(Loaders loaders) {
  TestRelease release = ThisGameRelease();
  if (loaders == Loaders::One) {
    release.spec.files = {{"v", "version.dll", Removal::kDelete}};
    release.fileContents = {"MZ loader"};
  } else if (loaders == Loaders::Several) {
    release.spec.files = {{"v", "version.dll", Removal::kDelete},
                          {"w", "plugin\\winmm.dll", Removal::kDelete},
                          {"m", "mylib.dll", Removal::kDelete},
                          {"d", "DInput8.DLL", Removal::kDelete}};
    release.fileContents = {"MZ loader", "MZ plugin", "MZ own library", "MZ input hook"};
  }
  return release;
}

void StartInSteamLibrary(Loaders loaders, bool underWine, const char* steamAppId,
                         const char* prefixAppId) {
  ResetFake(ReleaseWith(loaders));
  fake.files = {{"extrans.dll", "x"}, {"Tarnwick.exe", "MZ the game"}};
  fake.directories = {"plugin"};
  fake.underWine = underWine;
  fake.systemDlls = {"version.dll", "winmm.dll", "dinput8.dll"};
  fake.steamAppId = steamAppId;
  fake.protonPrefixAppId = prefixAppId;
}

// The box's paragraph, as a player reads it: the DLLs' names, the launch option, the command.
std::string Advice(const std::string& files, const std::string& overrides,
                   const std::string& command) {
  return std::string(kInstalled) +
         "\n\n不过，本程序这次没有在游戏自己的 Proton 环境中运行。Steam 会为每个游戏单独创建一个 "
         "Wine 前缀，因此游戏读取不到本程序写入的设置，启动时不会加载汉化所需的 " +
         files +
         "，汉化也就不会生效。\n\n请在 Steam "
         "库中右键点击游戏，选择“属性”，在“通用”页的“启动选项”中输入："
         "\nWINEDLLOVERRIDES=\"" +
         overrides +
         "=n,b\" %command%\n\n或者在游戏目录中打开终端，用以下命令在游戏自己的 Proton "
         "环境中再运行一次本程序（需要先安装 protontricks）：\n" +
         command;
}

TEST(ProtonPrefix, InstallationsBoxSaysHowTheGameGetsItsOverridesWhereTheRunIsInAnotherPrefix) {
  const std::string one =
      Advice("version.dll", "version", "protontricks-launch --appid 1234560 BrindlemoorPatch.exe");
  const struct {
    const char* what;
    Loaders loaders;
    bool underWine;
    const char *steamAppId, *prefixAppId;
    std::string text;
  } cases[] = {
      {"started from a file manager: no prefix of Steam's", Loaders::One, true, kGame, "", one},
      {"added to Steam as a game of its own", Loaders::One, true, kGame, "3512345678", one},
      {"in the game's own prefix", Loaders::One, true, kGame, kGame, kInstalled},
      {"several DLLs in one value", Loaders::Several, true, kGame, "",
       Advice("version.dll、dinput8.dll", "version,dinput8",
              "protontricks-launch --appid 1234560 BrindlemoorPatch.exe")},
      {"several DLLs, in the game's own prefix", Loaders::Several, true, kGame, kGame, kInstalled},
      {"no manifest names the folder", Loaders::One, true, "", "", kInstalled},
      {"no manifest, in some prefix", Loaders::One, true, "", "3512345678", kInstalled},
      {"no DLL overridden", Loaders::None, true, kGame, "", kInstalled},
      {"on Windows", Loaders::One, false, kGame, "", kInstalled},
  };
  for (const auto& c : cases) {
    StartInSteamLibrary(c.loaders, c.underWine, c.steamAppId, c.prefixAppId);
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>({{c.text, FakeBoxKind::Plain, "成功啦"}})) << c.what;
    // The overrides go into this run's prefix all the same.
    EXPECT_EQ(fake.dllOverrides.empty(), !c.underWine || c.loaders == Loaders::None) << c.what;
  }
}

TEST(ProtonPrefix, TheCommandNamesTheProgramAsAShellReadsIt) {
  const struct {
    const char *name, *word;
  } cases[] = {
      {"BrindlemoorPatch.exe", "BrindlemoorPatch.exe"},
      {"Brindlemoor淺Patch-1.2_zh+.exe", "Brindlemoor淺Patch-1.2_zh+.exe"},
      {"Tarn Patch.exe", "'Tarn Patch.exe'"},
      {"Tarn's $HOME (1) & more!.exe", "'Tarn'\\''s $HOME (1) & more!.exe'"},
      {"~patch.exe", "'~patch.exe'"},
  };
  for (const auto& c : cases) {
    StartInSteamLibrary(Loaders::One, true, "42", "");
    fake.programFileName = c.name;
    HandleInstallClicked();
    ASSERT_EQ(fake.boxes.size(), 1u) << c.name;
    const std::string command = std::string("protontricks-launch --appid 42 ") + c.word;
    EXPECT_EQ(fake.boxes[0].text, Advice("version.dll", "version", command)) << c.name;
  }
}
}  // namespace
