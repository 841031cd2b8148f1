// Under Wine, a DLL installed beside the game under the name of one of the system's own is loaded
// only where the game's DLL overrides put the native one first: installation sets them and
// removal takes away what it set, in the player's run only, and never on Windows.
#include <gtest/gtest.h>

#include "patch/elevation.h"
#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Overrides = FakePlatform::DllOverrides;

const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
const char kNativeFirst[] = "native,builtin";

// DLLs of the system's names beside the game and in folders (one of them a folder the system
// folder has too), one the system lacks, and a file the system has that is no DLL; with the game
// executable or without it.
TestRelease LoaderRelease(bool carriesGameExecutable) {
  // Only version.dll and DInput8.DLL should get an override. The others each miss one condition:
  // winmm.dll and wbemprox.dll go into folders, mylib.dll is unknown to the system, and
  // notepad.exe is no DLL.
  TestRelease release = ThisGameRelease();
  if (!carriesGameExecutable) release.spec.gameExecutable.reset();
  release.spec.files = {
      {"v", "version.dll", Removal::kDelete},       {"d", "DInput8.DLL", Removal::kDelete},
      {"w", "plugin\\winmm.dll", Removal::kDelete}, {"p", "wbem\\wbemprox.dll", Removal::kDelete},
      {"m", "mylib.dll", Removal::kDelete},         {"n", "notepad.exe", Removal::kDelete}};
  // Contents match the file list by position, so version.dll gets "MZ loader"; keep both lists in
  // the same order.
  release.fileContents = {"MZ loader",   "MZ input hook",  "MZ plugin",
                          "MZ provider", "MZ own library", "MZ tool"};
  return release;
}

// Call it after ResetFake, because it fills in the state of the fake that the reset has just
// replaced.
void StartInGame(bool underWine) {
  fake.files = {{"extrans.dll", "x"}, {"Tarnwick.exe", "MZ the game"}};
  fake.directories = {"plugin"};
  fake.underWine = underWine;
  // Names are in lower case while the release ships DInput8.DLL, so the lookup must ignore case.
  // kernel32.dll is there as a system DLL that the release does not install.
  fake.systemDlls = {"version.dll", "dinput8.dll",  "winmm.dll",
                     "notepad.exe", "kernel32.dll", "wbem\\wbemprox.dll"};
}

TEST(WineOverrides, InstallationPutsTheNativeFirstForTopLevelDllsTheSystemHasUnderWineOnly) {
  // Values are named without the extension and in lower case: DInput8.DLL becomes "dinput8". They
  // sit under the game executable's name, so they apply to that program alone.
  const Overrides set = {{"Tarnwick.exe", {{"version", kNativeFirst}, {"dinput8", kNativeFirst}}}};
  const struct {
    bool underWine, carriesGameExecutable;
    Overrides expected;
  } cases[] = {
      {true, true, set},
      {true, false, set},  // named after the game's program all the same
      {false, true, {}},
      {false, false, {}},
  };
  for (const auto& c : cases) {
    ResetFake(LoaderRelease(c.carriesGameExecutable));
    StartInGame(c.underWine);
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << c.underWine;
    EXPECT_EQ(fake.dllOverrides, c.expected) << c.underWine << " " << c.carriesGameExecutable;
  }
}

// What counts is which kind comes first, in its long or short form and in either letter case:
// "n,b" stays, while "b,n" is replaced by the full "native,builtin".
TEST(WineOverrides, AValueThatPutsTheNativeFirstAlreadyIsLeftAsItIs) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"native", "native"},
      {"native,builtin", "native,builtin"},
      {"n", "n"},
      {"n,b", "n,b"},
      {"N,B", "N,B"},
      {"Native", "Native"},
      {"builtin", kNativeFirst},
      {"b,n", kNativeFirst},
      {"builtin,native", kNativeFirst},
      {"", kNativeFirst},  // "": disabled
  };
  for (const auto& c : cases) {
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    // The key and the value name differ in letter case from what installation would write. The
    // existing entries must be found and reused, not doubled, and winmm stays "builtin" because
    // the release puts that DLL in a folder.
    fake.dllOverrides = {{"tarnwick.exe", {{"Version", c.before}, {"winmm", "builtin"}}}};
    HandleInstallClicked();
    EXPECT_EQ(
        fake.dllOverrides,
        (Overrides{{"tarnwick.exe",
                    {{"Version", c.after}, {"winmm", "builtin"}, {"dinput8", kNativeFirst}}}}))
        << c.before;
  }
}

TEST(WineOverrides, RemovalDeletesOnlyTheValuesThatStillHoldWhatInstallationSet) {
  // The result must not depend on whether the release keeps the player's original files.
  for (bool keepOriginals : {false, true}) {
    TestRelease release = LoaderRelease(true);
    release.spec.keepOriginals = keepOriginals;
    release.spec.originalsFolder = "Loader.originals";
    ResetFake(release);
    StartInGame(true);
    // These values look just like those installation writes, but belong to another program, to a
    // DLL not in the release, or to mylib, which the system lacks. Removal must therefore go by
    // program and DLL, not by the value alone.
    fake.dllOverrides = {{"Other.exe", {{"version", kNativeFirst}}},
                         {"Tarnwick.exe", {{"d3d9", kNativeFirst}, {"mylib", kNativeFirst}}}};
    HandleInstallClicked();
    // Installation wrote "native,builtin" here; the changed text marks the value as no longer its
    // own, so removal leaves it while version goes.
    fake.dllOverrides["Tarnwick.exe"]["dinput8"] = "native";  // the player's since
    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back().caption, "成功") << keepOriginals;
    EXPECT_EQ(
        fake.dllOverrides,
        (Overrides{{"Other.exe", {{"version", kNativeFirst}}},
                   {"Tarnwick.exe",
                    {{"d3d9", kNativeFirst}, {"mylib", kNativeFirst}, {"dinput8", "native"}}}}))
        << keepOriginals;
  }
}

// A DLL left in place still needs the native one put first to be loaded, so version keeps its
// value while dinput8, whose file is deleted, loses it.
TEST(WineOverrides, ADllThatStaysOnRemovalKeepsItsOverride) {
  TestRelease release = LoaderRelease(true);
  release.spec.files[0].removal = Removal::kKeep;  // version.dll stays
  ResetFake(release);
  StartInGame(true);
  HandleInstallClicked();
  HandleUninstallClicked();
  EXPECT_EQ(fake.files.count("version.dll"), 1u);
  EXPECT_EQ(fake.dllOverrides, (Overrides{{"Tarnwick.exe", {{"version", kNativeFirst}}}}));
}

TEST(WineOverrides, RemovalLeavesTheValuesOnWindowsAndWhenItFails) {
  const Overrides set = {{"Tarnwick.exe", {{"version", kNativeFirst}, {"dinput8", kNativeFirst}}}};
  for (bool underWine : {false, true}) {
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    HandleInstallClicked();
    // Without this, the checks after removal would prove nothing, as there might have been no
    // values to keep.
    ASSERT_EQ(fake.dllOverrides, set);
    // Installation ran under Wine in both rounds; only the removal differs. In one it succeeds but
    // runs on Windows, in the other it runs under Wine but one file cannot be deleted.
    fake.underWine = underWine;
    // mylib.dll has no override itself, yet its failure keeps those of the other DLLs.
    if (underWine) fake.failingDeletes["mylib.dll"] = {FileFault::InUse, "in use"};
    HandleUninstallClicked();  // under Wine, the player cancels the failure's box
    EXPECT_EQ(fake.boxes.back().kind, underWine ? FakeBoxKind::Retry : FakeBoxKind::Information);
    EXPECT_EQ(fake.dllOverrides, set) << underWine;
  }
}

TEST(WineOverrides, NothingIsSetWhenInstallationFailedOrWasCancelled) {
  for (bool retried : {false, true}) {
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    // The failing file is one that gets no override, so version and dinput8 are held back by the
    // failure of the installation as a whole.
    fake.failingWrites["plugin\\winmm.dll"] = {FileFault::InUse, "in use", retried ? 2 : -1};
    fake.retries = {retried};  // Cancel at once, or Retry, failing again, then Cancel
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes.back().kind, FakeBoxKind::Retry) << retried;
    EXPECT_TRUE(fake.dllOverrides.empty()) << retried;
  }
}

// The elevated run writes the files, but the overrides must be set by the run that started it,
// since the administrator may be another user with a registry of their own.
TEST(WineOverrides, AfterAnInstallationAsAdministratorOnlyThePlayersRegistryGetsThem) {
  ResetFake(LoaderRelease(true));
  StartInGame(true);
  fake.protectedFolder = true;
  fake.retries = {true};  // Retry, as administrator
  HandleInstallClicked();
  ASSERT_EQ(fake.elevatedRuns.size(), 1u);
  EXPECT_EQ(fake.boxes.back(), kInstalled);
  EXPECT_EQ(fake.dllOverrides,
            (Overrides{{"Tarnwick.exe", {{"version", kNativeFirst}, {"dinput8", kNativeFirst}}}}));
  EXPECT_TRUE(fake.administratorsDllOverrides.empty());

  // Removal meets the protected folder as well and needs its own answer to the Retry box.
  fake.retries = {true};
  HandleUninstallClicked();
  ASSERT_EQ(fake.elevatedRuns.size(), 2u);
  EXPECT_EQ(fake.dllOverrides, (Overrides{{"Tarnwick.exe", {}}}));  // the key may stay
  EXPECT_TRUE(fake.administratorsDllOverrides.empty());
}

// Runs the elevated command line directly, with no player's run around it, to show that it changes
// files but neither registry, even under Wine.
TEST(WineOverrides, TheElevatedRunOnItsOwnSetsNothing) {
  for (bool install : {true, false}) {
    ResetFake(LoaderRelease(true));
    StartInGame(false);
    // Removal needs installed files to work on. Installing before Wine is switched on puts them
    // there without leaving overrides behind.
    if (!install) HandleInstallClicked();  // on Windows: nothing set
    fake.underWine = true;
    fake.arguments = install ? "--elevated install 0-7" : "--elevated remove 0-6";
    fake.elevated = true;
    try {
      ProgramMain();
      // The elevated run has to end the process, which the fake reports by throwing; reaching this
      // point means it returned instead.
      ADD_FAILURE() << "the elevated run did not end the process";
    } catch (const FakeProcessEnd& end) {
      EXPECT_EQ(end.exitCode, kElevatedDone) << install;
    }
    // Shows that the run really did its work, so the empty registries below are not just the
    // result of doing nothing.
    EXPECT_EQ(fake.files.count("version.dll"), install ? 1u : 0u);
    EXPECT_TRUE(fake.administratorsDllOverrides.empty()) << install;
    EXPECT_TRUE(fake.dllOverrides.empty()) << install;
  }
}

// The files are in place even if the registry refuses the values, so the player sees the usual
// success box and no Retry.
TEST(WineOverrides, AnOverrideThatCannotBeSetIsNoFailure) {
  ResetFake(LoaderRelease(true));
  StartInGame(true);
  fake.overridesRefused = true;
  HandleInstallClicked();
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled});
  EXPECT_EQ(fake.files.at("version.dll"), "MZ loader");
  EXPECT_TRUE(fake.dllOverrides.empty());
}
}  // namespace
