// Under Wine, a DLL installed beside the game under the name of one of the system's own is loaded
// only where the game's DLL overrides put the native one first: installation sets them, having
// remembered the player's own, and removal gives those back, in the player's run only, and never
// on Windows.
#include <gtest/gtest.h>

#include "patch/elevation.h"
#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
using Overrides = FakePlatform::DllOverrides;
using Remembered = FakePlatform::RememberedOverrides;
using Value = std::optional<std::string>;  // nullopt: no value

const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦", false};
// The exact text installation is expected to write. Removal goes by this spelling and not by its
// meaning: a value of "native" also puts the game's DLL first, yet it counts as the player's and
// stays.
const char kNativeFirst[] = "native,builtin";

// DLLs of the system's names beside the game and in folders (one of them a folder the system
// folder has too), one the system lacks, and a file the system has that is no DLL; with the game
// executable or without it.
TestRelease LoaderRelease(bool carriesGameExecutable) {
  TestRelease release = ThisGameRelease();
  // Without an executable in the release, the overrides must still land under Tarnwick.exe, so
  // their key cannot depend on the program being one of the files installed.
  if (!carriesGameExecutable) release.spec.gameExecutable.reset();
  // Just the first two qualify for an override. The DLLs in plugin and wbem are not at the top
  // level, mylib.dll is missing from the fake system folder, and notepad.exe is there but is no
  // DLL. Keep version.dll first: a test changes its removal rule through files[0].
  release.spec.files = {
      {"v", "version.dll", Removal::kDelete},       {"d", "DInput8.DLL", Removal::kDelete},
      {"w", "plugin\\winmm.dll", Removal::kDelete}, {"p", "wbem\\wbemprox.dll", Removal::kDelete},
      {"m", "mylib.dll", Removal::kDelete},         {"n", "notepad.exe", Removal::kDelete}};
  // Paired with the files above by position, so a file added or moved there needs the same change
  // here. "MZ loader" is what later tests expect to find in version.dll.
  release.fileContents = {"MZ loader",   "MZ input hook",  "MZ plugin",
                          "MZ provider", "MZ own library", "MZ tool"};
  return release;
}

// Call this after ResetFake: it fills in the game's files, the plugin folder and the system's
// DLLs, and leaves the other settings of the fake as they are.
void StartInGame(bool underWine) {
  fake.files = {{"extrans.dll", "x"}, {"Tarnwick.exe", "MZ the game"}};
  fake.directories = {"plugin"};
  fake.underWine = underWine;
  // The names are in lower case while the release spells one DInput8.DLL, so that one gets its
  // override only if the lookup ignores letter case.
  fake.systemDlls = {"version.dll", "dinput8.dll",  "winmm.dll",
                     "notepad.exe", "kernel32.dll", "wbem\\wbemprox.dll"};
}

TEST(WineOverrides, InstallationPutsTheNativeFirstForTopLevelDllsTheSystemHasUnderWineOnly) {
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
    // Under Wine something is remembered even though the player had no values before: the absence
    // of a value is itself recorded, so that removal knows it may delete what installation set.
    EXPECT_EQ(fake.rememberedOverrides.empty(), !c.underWine) << c.carriesGameExecutable;
  }
}

TEST(WineOverrides, AValueThatPutsTheNativeFirstAlreadyIsLeftAsItIs) {
  // What counts is which kind comes first, in long or short form and in either letter case. "n,b"
  // therefore stays as it is, while "b,n" names both but starts with the builtin and is replaced.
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
    // The program and the DLL are spelled differently here than in the release. The existing
    // entries must be found all the same and updated in place, with no second entry beside them.
    // winmm keeps "builtin" because the release's winmm.dll lies in a folder.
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
  for (bool keepOriginals : {false, true}) {
    TestRelease release = LoaderRelease(true);
    release.spec.keepOriginals = keepOriginals;
    release.spec.originalsFolder = "Loader.originals";
    ResetFake(release);
    StartInGame(true);
    // Decoys that hold the very text installation writes: version under another program, d3d9,
    // which is not in the release, and mylib, which is in the release but not in the system.
    // Removal by value alone, without regard to what was remembered, would delete them.
    fake.dllOverrides = {{"Other.exe", {{"version", kNativeFirst}}},
                         {"Tarnwick.exe", {{"d3d9", kNativeFirst}, {"mylib", kNativeFirst}}}};
    HandleInstallClicked();
    // Changed from "native,builtin" to "native", dinput8 no longer holds what installation set, so
    // removal must leave it while it deletes version.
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

TEST(WineOverrides, ADllThatStaysOnRemovalKeepsItsOverride) {
  TestRelease release = LoaderRelease(true);
  release.spec.files[0].removal = Removal::kKeep;  // version.dll stays
  ResetFake(release);
  StartInGame(true);
  HandleInstallClicked();
  HandleUninstallClicked();
  EXPECT_EQ(fake.files.count("version.dll"), 1u);
  EXPECT_EQ(fake.dllOverrides, (Overrides{{"Tarnwick.exe", {{"version", kNativeFirst}}}}));
  // The record goes even though version's override stays. A later installation then starts afresh
  // and takes the value it finds as the one from before.
  EXPECT_TRUE(fake.rememberedOverrides.empty());
}

TEST(WineOverrides, RemovalLeavesTheValuesOnWindowsAndWhenItFails) {
  const Overrides set = {{"Tarnwick.exe", {{"version", kNativeFirst}, {"dinput8", kNativeFirst}}}};
  for (bool underWine : {false, true}) {
    ResetFake(LoaderRelease(true));
    // Both rounds install under Wine, since otherwise there would be no values for the removal to
    // leave alone.
    StartInGame(true);
    HandleInstallClicked();
    ASSERT_EQ(fake.dllOverrides, set);
    fake.underWine = underWine;
    // The file that fails has no override of its own, yet version and dinput8 must keep theirs:
    // the values are given back after a removal that succeeded as a whole, not file by file.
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
    // Two failures cover the first attempt and the one after Retry. The failing DLL lies in a
    // folder and would get no override, so the test shows that one failed file holds back the
    // overrides of the others.
    fake.failingWrites["plugin\\winmm.dll"] = {FileFault::InUse, "in use", retried ? 2 : -1};
    fake.retries = {retried};  // Cancel at once, or Retry, failing again, then Cancel
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes.back().kind, FakeBoxKind::Retry) << retried;
    EXPECT_TRUE(fake.dllOverrides.empty()) << retried;
  }
}

TEST(WineOverrides, AfterAnInstallationAsAdministratorOnlyThePlayersRegistryGetsThem) {
  ResetFake(LoaderRelease(true));
  StartInGame(true);
  fake.protectedFolder = true;
  fake.retries = {true};  // Retry, as administrator
  HandleInstallClicked();
  // The files were written by the elevated run, but the overrides must come from the player's own
  // process once that run has ended. Set by the administrator's account, they would go to a
  // registry the game does not read when the player starts it.
  ASSERT_EQ(fake.elevatedRuns.size(), 1u);
  EXPECT_EQ(fake.boxes.back(), kInstalled);
  EXPECT_EQ(fake.dllOverrides,
            (Overrides{{"Tarnwick.exe", {{"version", kNativeFirst}, {"dinput8", kNativeFirst}}}}));
  EXPECT_TRUE(fake.administratorsDllOverrides.empty());
  EXPECT_EQ(fake.rememberedOverrides,
            (Remembered{{"Tarnwick.exe", {{"version", std::nullopt}, {"dinput8", std::nullopt}}}}));
  EXPECT_TRUE(fake.administratorsRememberedOverrides.empty());

  // The earlier Retry has been used up, so the removal needs its own. The count of elevated runs
  // below includes the one from the installation.
  fake.retries = {true};
  HandleUninstallClicked();
  ASSERT_EQ(fake.elevatedRuns.size(), 2u);
  EXPECT_EQ(fake.dllOverrides, (Overrides{{"Tarnwick.exe", {}}}));  // the key may stay
  EXPECT_TRUE(fake.administratorsDllOverrides.empty());
  EXPECT_TRUE(fake.rememberedOverrides.empty());
  EXPECT_TRUE(fake.administratorsRememberedOverrides.empty());
}

TEST(WineOverrides, TheElevatedRunOnItsOwnSetsNothing) {
  for (bool install : {true, false}) {
    ResetFake(LoaderRelease(true));
    StartInGame(false);
    // Gives the removal round files to remove without leaving overrides or remembered values
    // behind, so that whatever turns up in the maps afterwards was put there by the elevated run.
    if (!install) HandleInstallClicked();  // on Windows: nothing set
    fake.underWine = true;
    fake.arguments = install ? "--elevated install 0-7" : "--elevated remove 0-6";
    fake.elevated = true;
    try {
      // The elevated run reports its result by ending the process, which the fake turns into an
      // exception. Returning normally is therefore a failure, and the exit code can be checked
      // only in the handler.
      ProgramMain();
      ADD_FAILURE() << "the elevated run did not end the process";
    } catch (const FakeProcessEnd& end) {
      EXPECT_EQ(end.exitCode, kElevatedDone) << install;
    }
    // Shows that the run really did its work on the files, without which the empty maps below
    // would prove nothing.
    EXPECT_EQ(fake.files.count("version.dll"), install ? 1u : 0u);
    EXPECT_TRUE(fake.administratorsDllOverrides.empty()) << install;
    EXPECT_TRUE(fake.dllOverrides.empty()) << install;
    EXPECT_TRUE(fake.administratorsRememberedOverrides.empty()) << install;
    EXPECT_TRUE(fake.rememberedOverrides.empty()) << install;
  }
}

TEST(WineOverrides, AnOverrideThatCannotBeSetIsNoFailure) {
  ResetFake(LoaderRelease(true));
  StartInGame(true);
  fake.overridesRefused = true;
  HandleInstallClicked();
  EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled});
  // The refusal must not undo or stop the files' installation: the DLL is in place and the single
  // box is the usual one for success.
  EXPECT_EQ(fake.files.at("version.dll"), "MZ loader");
  EXPECT_TRUE(fake.dllOverrides.empty());
}

// The game's overrides with version's as `version` and dinput8's as `dinput8`.
Overrides GameOverrides(const Value& version, const Value& dinput8) {
  // The program's key is in the result even when both values are absent. An expected
  // {Tarnwick.exe: nothing} thus differs from an empty map, and matches what is left after removal
  // has deleted the values but not the key.
  std::map<std::string, std::string> values;
  if (version) values["version"] = *version;
  if (dinput8) values["dinput8"] = *dinput8;
  return {{"Tarnwick.exe", values}};
}

// The player's own override of version.dll, as Wine keeps it, or none.
void PlayerSetsVersion(const Value& value) {
  // Both branches create the Tarnwick.exe key if it is not there yet, also when there is no value
  // to erase.
  if (value)
    fake.dllOverrides["Tarnwick.exe"]["version"] = *value;
  else
    fake.dllOverrides["Tarnwick.exe"].erase("version");
}

TEST(WineOverrides, RemovalGivesBackThePlayersValueFromBeforeInstallation) {
  // With "builtin" and two installations, the first remembers "builtin" and writes
  // "native,builtin". The second finds that text and must keep the older record, or removal would
  // give back installation's own value. A player's "native,builtin" looks the same as
  // installation's, so only the record tells removal to keep it.
  const struct {
    Value before;
    int installs;
    const char* installed;
  } cases[] = {
      {std::nullopt, 1, kNativeFirst},
      {std::nullopt, 2, kNativeFirst},
      {"builtin", 1, kNativeFirst},
      {"builtin", 2, kNativeFirst},
      {"native,builtin", 1, kNativeFirst},  // as winecfg sets it
      {"native,builtin", 2, kNativeFirst},
      {"n,b", 1, "n,b"},
      {"n,b", 2, "n,b"},
  };
  for (const auto& c : cases) {
    const std::string which = c.before.value_or("(none)") + " x" + std::to_string(c.installs);
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    PlayerSetsVersion(c.before);
    for (int i = 0; i < c.installs; ++i) HandleInstallClicked();
    EXPECT_EQ(fake.boxes.back(), kInstalled) << which;
    EXPECT_EQ(fake.dllOverrides, GameOverrides(c.installed, kNativeFirst)) << which;
    // What installation set is never taken for the player's.
    EXPECT_EQ(fake.rememberedOverrides,
              (Remembered{{"Tarnwick.exe", {{"version", c.before}, {"dinput8", std::nullopt}}}}))
        << which;

    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back().caption, "成功") << which;
    // dinput8 had no value before in any of the cases, so it is deleted while version goes back to
    // what it was.
    EXPECT_EQ(fake.dllOverrides, GameOverrides(c.before, std::nullopt)) << which;
    EXPECT_TRUE(fake.rememberedOverrides.empty()) << which;
  }
}

TEST(WineOverrides, AValueThePlayerChangedAfterInstallationStays) {
  // Without a second installation, removal finds something other than "native,builtin" and leaves
  // it: from "b" changed to "native", the result is "native" and not "b". A value the player
  // deleted is not brought back either.
  const struct {
    Value before, changed;
    bool installedAgain;  // after the change
  } cases[] = {
      {std::nullopt, "builtin", false},
      {"b", "native", false},  // the native first, yet not what installation set
      {"b", std::nullopt, false},
      // Installed again, the player's value as it is then is the one removal gives back.
      {std::nullopt, "builtin", true},
      {"b", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const std::string which = c.before.value_or("(none)") + " -> " + c.changed.value_or("(none)") +
                              (c.installedAgain ? " again" : "");
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    PlayerSetsVersion(c.before);
    HandleInstallClicked();
    PlayerSetsVersion(c.changed);
    if (c.installedAgain) {
      // The second installation finds a value that is not its own and so replaces the old record.
      // For "b" deleted by the player, it now remembers that there was none, and removal deletes
      // the value instead of restoring "b".
      HandleInstallClicked();
      EXPECT_EQ(fake.dllOverrides, GameOverrides(kNativeFirst, kNativeFirst)) << which;
    }
    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back().caption, "成功") << which;
    EXPECT_EQ(fake.dllOverrides, GameOverrides(c.changed, std::nullopt)) << which;
    EXPECT_TRUE(fake.rememberedOverrides.empty()) << which;
  }
}

TEST(WineOverrides, AValueThatCouldNotBeRememberedIsNeitherWrittenOverNorDeleted) {
  const struct {
    Value before;
    const char* installed;
    const char* removed;
  } cases[] = {
      {"builtin", "builtin", "builtin"},
      {"native,builtin", kNativeFirst, kNativeFirst},
      // Nobody's to lose: set, and then, not known to be installation's, left.
      {std::nullopt, kNativeFirst, kNativeFirst},
  };
  for (const auto& c : cases) {
    const std::string which = c.before.value_or("(none)");
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    PlayerSetsVersion(c.before);
    // Refuses the record but not the overrides themselves. dinput8, which had no value, is
    // therefore still set, and with no record of it stays after removal in all three cases.
    fake.rememberingRefused = true;
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled}) << which;
    EXPECT_EQ(fake.files.at("version.dll"), "MZ loader") << which;
    EXPECT_EQ(fake.dllOverrides, GameOverrides(c.installed, kNativeFirst)) << which;
    EXPECT_TRUE(fake.rememberedOverrides.empty()) << which;

    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back().caption, "成功") << which;
    // The missing record affects the override alone; the DLL itself is removed as usual.
    EXPECT_EQ(fake.files.count("version.dll"), 0u) << which;
    EXPECT_EQ(fake.dllOverrides, GameOverrides(c.removed, kNativeFirst)) << which;
  }
}

TEST(WineOverrides, AValueThatCouldNotBeGivenBackStaysRememberedForTheNextRemoval) {
  for (const Value& before : {Value("builtin"), Value()}) {
    ResetFake(LoaderRelease(true));
    StartInGame(true);
    PlayerSetsVersion(before);
    HandleInstallClicked();
    // Refused from here on, so the values were set and remembered normally and only giving them
    // back fails. Dropping the record at this point would lose the player's value for good.
    fake.overridesRefused = true;
    HandleUninstallClicked();
    EXPECT_EQ(fake.boxes.back().caption, "成功");
    EXPECT_EQ(fake.dllOverrides, GameOverrides(kNativeFirst, kNativeFirst));
    EXPECT_EQ(fake.rememberedOverrides,
              (Remembered{{"Tarnwick.exe", {{"version", before}, {"dinput8", std::nullopt}}}}));

    fake.overridesRefused = false;
    // The new installation finds "native,builtin" left over from the failed attempt. It must go by
    // the surviving record and not remember that text as the player's, so that the removal after
    // it still restores "builtin", or no value.
    HandleInstallClicked();
    HandleUninstallClicked();
    EXPECT_EQ(fake.dllOverrides, GameOverrides(before, std::nullopt)) << before.value_or("(none)");
    EXPECT_TRUE(fake.rememberedOverrides.empty());
  }
}
}  // namespace
