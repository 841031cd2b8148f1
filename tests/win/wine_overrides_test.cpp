// The program knows it runs under Wine, finds Wine's builtins in the system folder, and sets,
// reads and deletes a program's DLL overrides in the user's registry.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"

namespace {
// A program no game is named like, so that the test touches nobody's overrides.
const char kProgram[] = "wine-overrides-test-7f3a.exe";
const wchar_t kProgramKey[] = L"Software\\Wine\\AppDefaults\\wine-overrides-test-7f3a.exe";

class DllOverrides : public ::testing::Test {
 protected:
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

TEST_F(DllOverrides, AreWhereWineReadsThem) {
  ASSERT_TRUE(SetDllOverride(kProgram, "dinput8", "native,builtin"));
  wchar_t text[32] = L"";
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER,
                         L"Software\\Wine\\AppDefaults\\wine-overrides-test-7f3a.exe\\DllOverrides",
                         L"dinput8", RRF_RT_ANY, &type, text, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"native,builtin");
}

TEST_F(DllOverrides, OnlyATextCountsAsAValue) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Wine\\AppDefaults\\wine-overrides-test-7f3a.exe\\DllOverrides", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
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
  ASSERT_TRUE(ReadDllOverride(kProgram, "winmm", value));
  EXPECT_STREQ(value.c_str(), "native");
}
}  // namespace
