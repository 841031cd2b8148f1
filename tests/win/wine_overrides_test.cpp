// The program knows it runs under Wine, finds Wine's builtins in the system folder, and sets,
// reads and deletes a program's DLL overrides in the user's registry.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"

namespace {
// The probe (cmake/windows_tests.cmake): no game is named like it, so that the test touches
// nobody's overrides.
const char kProgram[] = "wine-override-probe.exe";
// This path and the one below spell out kProgram once more. All three must name the same program,
// or the fixture would clear a different key from the one the tests write.
const wchar_t kProgramKey[] = L"Software\\Wine\\AppDefaults\\wine-override-probe.exe";
const wchar_t kOverridesKey[] =
    L"Software\\Wine\\AppDefaults\\wine-override-probe.exe\\DllOverrides";

// The first three values are the exit codes of override_probe.c and must change together with it.
// NotRun is a value the probe doesn't return.
enum class ProbeGot { ItsOwn = 0, WinesBuiltin = 1, None = 2, NotRun = 3 };

// Runs the probe beside this test's program: which version.dll it was given.
ProbeGot RunProbe() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // When the path doesn't fit, GetModuleFileNameW cuts it off and returns the buffer's size, so a
  // length of MAX_PATH means an incomplete path.
  if (length == 0 || length >= MAX_PATH) return ProbeGot::NotRun;
  wchar_t* name = wcsrchr(path, L'\\') + 1;
  const wchar_t kProbe[] = L"override-probe\\wine-override-probe.exe";
  // The count of kProbe includes its terminator: 39 characters here, so a folder part of up to 221
  // still fits into the 260 of the buffer that wcscpy writes to.
  if (name - path + sizeof kProbe / sizeof *kProbe > MAX_PATH) return ProbeGot::NotRun;
  wcscpy(name, kProbe);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return ProbeGot::NotRun;
  // Stays NotRun if the probe hasn't ended within 60 seconds. The exit code is asked for only
  // after the wait succeeds, since a running process would give STILL_ACTIVE.
  DWORD exitCode = static_cast<DWORD>(ProbeGot::NotRun);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<ProbeGot>(exitCode);
}

class DllOverrides : public ::testing::Test {
 protected:
  // Cleared before as well as after, so that overrides left by an interrupted run can't decide a
  // test. A key that isn't there is no matter.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey); }
};

TEST(Wine, IsTheSystemTheTestsRunOn) { EXPECT_TRUE(RunsUnderWine()); }

TEST(Wine, KeepsAFileInTheSystemFolderForEachOfItsBuiltins) {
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
  // Not touched again until the end, where it shows that deleting `version` takes that one value
  // and not the whole key.
  ASSERT_TRUE(SetDllOverride(kProgram, "winmm", "builtin"));
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));
  EXPECT_STREQ(value.c_str(), "native,builtin");
  ASSERT_TRUE(ReadDllOverride(kProgram, "VERSION", value));  // names in any letter case
  EXPECT_STREQ(value.c_str(), "native,builtin");

  ASSERT_TRUE(SetDllOverride(kProgram, "version", "n"));
  ASSERT_TRUE(ReadDllOverride(kProgram, "version", value));
  EXPECT_STREQ(value.c_str(), "n");

  EXPECT_TRUE(DeleteDllOverride(kProgram, "version"));
  EXPECT_FALSE(ReadDllOverride(kProgram, "version", value));
  ASSERT_TRUE(ReadDllOverride(kProgram, "winmm", value));
  EXPECT_STREQ(value.c_str(), "builtin");
}

TEST_F(DllOverrides, MakeWineGiveTheProgramTheDllBesideIt) {
  // Without an override Wine prefers its builtin even though the probe has a version.dll beside
  // it. This starting point is what gives the next result its meaning.
  ASSERT_EQ(RunProbe(), ProbeGot::WinesBuiltin);
  ASSERT_TRUE(SetDllOverride(kProgram, "version", "native,builtin"));
  // Each call starts a new process, so the probe meets the override as it stands at that moment.
  EXPECT_EQ(RunProbe(), ProbeGot::ItsOwn);
  ASSERT_TRUE(DeleteDllOverride(kProgram, "version"));
  EXPECT_EQ(RunProbe(), ProbeGot::WinesBuiltin);
}

TEST_F(DllOverrides, OnlyATextCountsAsAValue) {
  HKEY key = nullptr;
  // Written with the registry functions directly, to store values of a kind and form that
  // SetDllOverride isn't asked for. RegCreateKeyExW also makes the missing keys on the way.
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
  // Only the 12 bytes of the six letters were stored, so the reader has to end the text itself.
  ASSERT_TRUE(ReadDllOverride(kProgram, "winmm", value));
  EXPECT_STREQ(value.c_str(), "native");
}
}  // namespace
