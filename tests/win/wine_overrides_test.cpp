// The program knows it runs under Wine, finds Wine's builtins in the system folder, sets, reads
// and deletes a program's DLL overrides in the user's registry, and remembers, recalls and forgets
// the player's own in a key of its own there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace {
// The probe (cmake/windows_tests.cmake): no game is named like it, so that the test touches
// nobody's overrides.
const char kProgram[] = "wine-override-probe.exe";
// Clearing this key takes kOverridesKey with it, which lies beneath.
const wchar_t kProgramKey[] = L"Software\\Wine\\AppDefaults\\wine-override-probe.exe";
// Opened directly only to plant values that SetDllOverride, which takes a text, would not write.
const wchar_t kOverridesKey[] =
    L"Software\\Wine\\AppDefaults\\wine-override-probe.exe\\DllOverrides";

// A second program, to show that forgetting one program's memory leaves another's alone.
const char kOtherProgram[] = "wine-override-probe-2.exe";
const wchar_t kRememberedKey[] =
    L"Software\\Translation Patch\\DllOverrides Before Installation\\wine-override-probe.exe";
const wchar_t kOtherRememberedKey[] =
    L"Software\\Translation Patch\\DllOverrides Before Installation\\wine-override-probe-2.exe";

// Whatever keeps the key from being opened counts as absent, a refused access as well as a missing
// key.
bool KeyThere(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The first three are the probe's exit codes, so RunProbe can cast one straight to this type.
// NotRun is a number the probe's main does not return, which keeps a failed start apart from its
// answers.
enum class ProbeGot { ItsOwn = 0, WinesBuiltin = 1, None = 2, NotRun = 3 };

// Runs the probe beside this test's program: which version.dll it was given.
ProbeGot RunProbe() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW returns the buffer's size when it had to cut the path, so a length of
  // MAX_PATH is a failure too.
  if (length == 0 || length >= MAX_PATH) return ProbeGot::NotRun;
  // Points into path just behind the last backslash, so that the copy below replaces the file name
  // and keeps the folder.
  wchar_t* name = wcsrchr(path, L'\\') + 1;
  const wchar_t kProbe[] = L"override-probe\\wine-override-probe.exe";
  // The array's size includes the terminator: 38 characters and 1 make 39, so the folder with its
  // backslash may take up to 221 of the 260.
  if (name - path + sizeof kProbe / sizeof *kProbe > MAX_PATH) return ProbeGot::NotRun;
  wcscpy(name, kProbe);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return ProbeGot::NotRun;
  // Stays NotRun when the wait fails or the probe is still running after 60 seconds.
  DWORD exitCode = static_cast<DWORD>(ProbeGot::NotRun);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  // Closing the handles does not end the process; it only gives up this program's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // An exit code outside the enum, as after a crash, equals none of its names and so fails the
  // comparison in the test.
  return static_cast<ProbeGot>(exitCode);
}

// The registry outlives the process, so the keys are cleared before each test as well as after it:
// a run that broke off may have left values behind.
class DllOverrides : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    // The results are ignored because a key that a test did not make is simply not there. The
    // other program needs only its memory cleared, as no test here sets a Wine override for it.
    for (const wchar_t* key : {kProgramKey, kRememberedKey, kOtherRememberedKey})
      RegDeleteTreeW(HKEY_CURRENT_USER, key);
  }
};

TEST(Wine, IsTheSystemTheTestsRunOn) { EXPECT_TRUE(RunsUnderWine()); }

TEST(Wine, KeepsAFileInTheSystemFolderForEachOfItsBuiltins) {
  // The folder's row shows that a name found in the system folder is not enough: it has to be a
  // file.
  const struct {
    const char* name;
    bool there;
  } cases[] = {
      {"version.dll", true}, {"VERSION.DLL", true},      {"winmm.dll", true},
      {"dinput8.dll", true}, {"loader-7f3a.dll", false}, {"drivers", false},  // a folder
  };
  for (const auto& c : cases) EXPECT_EQ(SystemHasDll(c.name), c.there) << c.name;
}

TEST_F(DllOverrides, AreSetReadAndDeletedOneValueAtATime) {
  Text value;
  EXPECT_FALSE(ReadDllOverride(kProgram, "version", value));
  EXPECT_TRUE(DeleteDllOverride(kProgram, "version"));  // nothing there is no failure

  ASSERT_TRUE(SetDllOverride(kProgram, "version", "native,builtin"));
  // A second value beside the first, to show at the end that deleting one leaves the other.
  ASSERT_TRUE(SetDllOverride(kProgram, "winmm", "builtin"));
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));
  EXPECT_STREQ(value.c_str(), "native,builtin");
  ASSERT_TRUE(ReadDllOverride(kProgram, "VERSION", value));  // names in any letter case
  EXPECT_STREQ(value.c_str(), "native,builtin");

  // Shorter than the text it replaces, so leftovers of the old value would show.
  ASSERT_TRUE(SetDllOverride(kProgram, "version", "n"));
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));
  EXPECT_STREQ(value.c_str(), "n");

  EXPECT_TRUE(DeleteDllOverride(kProgram, "version"));
  EXPECT_FALSE(ReadDllOverride(kProgram, "version", value));
  ASSERT_TRUE(ReadDllOverride(kProgram, "winmm", value));
  EXPECT_STREQ(value.c_str(), "builtin");
}

TEST_F(DllOverrides, MakeWineGiveTheProgramTheDllBesideIt) {
  // The starting point matters: Wine prefers its builtin although the probe has a version.dll
  // beside it. Without this check, ItsOwn below would not show that the override did it. Each
  // RunProbe starts a new process, which loads the DLL afresh under the override of that moment.
  ASSERT_EQ(RunProbe(), ProbeGot::WinesBuiltin);
  ASSERT_TRUE(SetDllOverride(kProgram, "version", "native,builtin"));
  EXPECT_EQ(RunProbe(), ProbeGot::ItsOwn);
  ASSERT_TRUE(DeleteDllOverride(kProgram, "version"));
  EXPECT_EQ(RunProbe(), ProbeGot::WinesBuiltin);
}

TEST_F(DllOverrides, OnlyATextCountsAsAValue) {
  HKEY key = nullptr;
  // Creates the missing keys along the path too, so no SetDllOverride is needed first.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOverridesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 1;
  RegSetValueExW(key, L"version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  // Saved without its terminator, as a hand-made value may be.
  RegSetValueExW(key, L"winmm", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native"),
                 6 * sizeof(wchar_t));
  RegCloseKey(key);
  Text value;
  EXPECT_FALSE(ReadDllOverride(kProgram, "version", value));
  // The stored value is six characters with no zero behind them, so the reader has to take the
  // length from the registry and not look for a terminator.
  ASSERT_TRUE(ReadDllOverride(kProgram, "winmm", value));
  EXPECT_STREQ(value.c_str(), "native");
}

TEST_F(DllOverrides, ThePlayersAreRememberedRecalledAndForgottenApartFromWines) {
  Text value;
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::Nothing);
  EXPECT_TRUE(ForgetPlayersDllOverride(kProgram, "version"));  // nothing there is no failure

  // A null value records that the player had no override. Recall reports that as NoValue, apart
  // from Nothing, which means that no record was made.
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "version", nullptr));
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::NoValue);
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "version", "builtin"));
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "winmm", ""));  // "": disabled, a value
  ASSERT_EQ(RecallPlayersDllOverride(kProgram, "VERSION", value), RememberedOverride::Value);
  EXPECT_STREQ(value.c_str(), "builtin");
  ASSERT_EQ(RecallPlayersDllOverride(kProgram, "winmm", value), RememberedOverride::Value);
  EXPECT_STREQ(value.c_str(), "");

  // Wine's own values are others.
  ASSERT_TRUE(SetDllOverride(kProgram, "version", "native,builtin"));
  ASSERT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::Value);
  EXPECT_STREQ(value.c_str(), "builtin");
  // Recording no value over a remembered text must drop the text, while the override Wine reads
  // stays as it was set.
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "version", nullptr));
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::NoValue);
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));
  EXPECT_STREQ(value.c_str(), "native,builtin");

  EXPECT_TRUE(ForgetPlayersDllOverride(kProgram, "version"));
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::Nothing);
  // Forgetting goes by DLL: winmm's memory, an empty text, is still a Value after version's is
  // gone.
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "winmm", value), RememberedOverride::Value);
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));  // forgetting leaves Wine's
  EXPECT_STREQ(value.c_str(), "native,builtin");
}

TEST_F(DllOverrides, ForgettingTheLastMemoryLeavesNoKeyOfTheProgramsButAnothersStay) {
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "version", "builtin"));
  ASSERT_TRUE(RememberPlayersDllOverride(kOtherProgram, "version", nullptr));
  ASSERT_TRUE(KeyThere(kRememberedKey));
  EXPECT_TRUE(ForgetPlayersDllOverride(kProgram, "version"));
  EXPECT_FALSE(KeyThere(kRememberedKey));
  Text value;
  EXPECT_EQ(RecallPlayersDllOverride(kOtherProgram, "version", value), RememberedOverride::NoValue);

  // A key that holds a value, as one of somebody else's making may, stays.
  HKEY key = nullptr;
  // The key went with the last memory above, so this makes it anew, with a value directly in it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRememberedKey, 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"note", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"kept"),
                 5 * sizeof(wchar_t));
  RegCloseKey(key);
  ASSERT_TRUE(RememberPlayersDllOverride(kProgram, "winmm", nullptr));
  EXPECT_TRUE(ForgetPlayersDllOverride(kProgram, "winmm"));
  // The memory itself is gone, as the next line shows, but the key may go only when nothing else
  // is in it.
  EXPECT_TRUE(KeyThere(kRememberedKey));
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "winmm", value), RememberedOverride::Nothing);
}

TEST_F(DllOverrides, AMemoryThatIsNoTextIsNone) {
  // Builds a memory by hand: a subkey named after the DLL, under the program's key.
  const std::wstring path = std::wstring(kRememberedKey) + L"\\version";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 1;
  // A null name writes the key's default value. As a number it must not be taken for a text, nor
  // the subkey's mere presence for a record that there was no value.
  RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  Text value;
  EXPECT_EQ(RecallPlayersDllOverride(kProgram, "version", value), RememberedOverride::Nothing);
}
}  // namespace
