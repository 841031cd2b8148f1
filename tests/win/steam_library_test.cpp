// The Steam app id of a game folder in a made-up Steam library under Wine: found in the manifest
// two levels up whose installdir is the folder, never in a damaged, oversized or ambiguous one,
// nor through a link or a pipe; and the prefix Proton names in the environment.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/paths/program_folder.h"
#include "platform/platform.h"
#include "platform/steam/pure/app_manifest.h"
#include "tests/win/test_files.h"

namespace {
// Builds a small Steam library on disk and asks SteamAppIdOfProgramFolder for the app id of the
// folder last given to UseProgramFolder. The fixture makes a new tree for each of its tests; the
// path helpers start from gDirectory, so they are of use only once SetUp has set it. A test writes
// manifests, may move the program to another folder, and compares the answer, an empty text
// meaning no id. The tests after the fixture's need no tree: they look at an environment variable
// and at the running program's name.
std::wstring gDirectory;  // holds the library, and folders outside it

std::wstring SteamApps() { return gDirectory + L"\\library\\steamapps"; }
std::wstring GameFolder() { return SteamApps() + L"\\common\\Tarn Game"; }
// The id in the file's name is given apart from the one in its text, so that a case can make the
// two disagree.
std::wstring Manifest(const std::wstring& appId) {
  return SteamApps() + L"\\appmanifest_" + appId + L".acf";
}

// Both values go in unescaped, so a quote or a backslash in either would change the manifest's
// structure.
std::string ManifestText(const std::string& appId, const std::string& installDir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"name\"\t\t\"Some game\"\n" +
         "\t\"installdir\"\t\t\"" + installDir + "\"\n}\n";
}

void UseFolder(const std::wstring& folder) { UseProgramFolder(WideText(folder.c_str())); }

class SteamLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDirectory = MakeTestDirectory(L"steam-library-test");
    // Parents stand before their children in the list, since CreateDirectoryW makes one level at a
    // time.
    for (const wchar_t* folder :
         {L"\\library", L"\\library\\steamapps", L"\\library\\steamapps\\common", L"\\outside"})
      CreateDirectoryW((gDirectory + folder).c_str(), nullptr);
    CreateDirectoryW(GameFolder().c_str(), nullptr);
    UseFolder(GameFolder());
  }
  // Tests leave links and a pipe in the tree. RemoveTree would delete what a link leads to, so the
  // tree goes by way of the Unix rm.
  void TearDown() override { RemoveTreeWithLinks(gDirectory); }
};

TEST_F(SteamLibraryTest, TheManifestWhoseInstallFolderIsTheGamesNamesIt) {
  // The refused manifests are near misses. The oversized one is well-formed, but its leading
  // comment line alone exceeds kMostAppManifestBytes, so only its size can rule it out. The id
  // 3512345678 is above 2147483647, more than a signed 32-bit number holds.
  const struct {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> manifests;
    const char* appId;
  } cases[] = {
      {"one manifest, the folder's name in another letter case",
       {{L"1234560", ManifestText("1234560", "tarn GAME")}},
       "1234560"},
      {"among other games' manifests",
       {{L"10", ManifestText("10", "Other Game")},
        {L"1234560", ManifestText("1234560", "Tarn Game")},
        {L"3512345678", ManifestText("3512345678", "Tarn Game 2")}},
       "1234560"},
      {"only other games'", {{L"10", ManifestText("10", "Other Game")}}, ""},
      {"damaged", {{L"1234560", "\"AppState\" { \"installdir\" \"Tarn Game }"}}, ""},
      {"larger than a manifest",
       {{L"1234560", "// " + std::string(kMostAppManifestBytes, '-') + "\n" +
                         ManifestText("1234560", "Tarn Game")}},
       ""},
      {"naming another app than its file", {{L"1234560", ManifestText("7", "Tarn Game")}}, ""},
      {"two apps claiming the folder",
       {{L"1234560", ManifestText("1234560", "Tarn Game")},
        {L"7654321", ManifestText("7654321", "Tarn Game")}},
       ""},
      {"no number in its file's name", {{L"tarn", ManifestText("1234560", "Tarn Game")}}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& [appId, text] : c.manifests) Put(Manifest(appId), text);
    EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), c.appId) << c.what;
    // The cases share one steamapps folder: 1234560 left over from the second case would give the
    // third, which expects no id, an answer.
    for (const auto& manifest : c.manifests) DeleteFileW(Manifest(manifest.first).c_str());
  }
}

TEST_F(SteamLibraryTest, AFolderOutsideALibrarysCommonFolderIsNoGamesOfIt) {
  Put(Manifest(L"1234560"), ManifestText("1234560", "Tarn Game"));
  // Shows that the manifest works from the right folder, so that the empty answers below come from
  // the folder's place alone.
  ASSERT_STREQ(SteamAppIdOfProgramFolder().c_str(), "1234560");
  // One level too high, one too deep, and outside the library. The first two still end in the
  // installdir's name, so matching the last name alone would wrongly accept them.
  const std::wstring elsewhere[] = {SteamApps() + L"\\Tarn Game", GameFolder() + L"\\Tarn Game",
                                    gDirectory + L"\\outside"};
  for (const std::wstring& folder : elsewhere) {
    CreateDirectoryW(folder.c_str(), nullptr);
    UseFolder(folder);
    EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), "") << testing::PrintToString(folder);
  }
}

TEST_F(SteamLibraryTest, TheFolderIsKnownWhereItReallyIs) {
  Put(Manifest(L"1234560"), ManifestText("1234560", "Tarn Game"));
  // The player opened the game folder through a link on the desktop.
  const std::wstring shortcut = gDirectory + L"\\outside\\Desktop Link";
  ASSERT_TRUE(MakeLink(GameFolder(), shortcut));
  // Two levels above the link is gDirectory, which holds no manifest, and the link's name is not
  // the installdir: the id can come only from the folder the link leads to.
  UseFolder(shortcut);
  EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), "1234560");
}

TEST_F(SteamLibraryTest, AManifestIsReadAsItselfNeverThroughALinkNorAsAPipe) {
  const std::wstring outside = gDirectory + L"\\outside\\appmanifest.acf";
  Put(outside, ManifestText("1234560", "Tarn Game"));
  ASSERT_TRUE(MakeLink(outside, Manifest(L"1234560")));
  ASSERT_EQ(ReadWholeFile(Manifest(L"1234560")), ManifestText("1234560", "Tarn Game"))
      << "the link leads to a manifest of the game";
  EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), "");
  // Under Wine, deleting a link to a file deletes the file: the link goes as itself.
  RemoveTreeWithLinks(Manifest(L"1234560"));
  // The target must outlive its link, or the removal went through it.
  ASSERT_EQ(ReadWholeFile(outside), ManifestText("1234560", "Tarn Game"));

  // A pipe is no manifest: it is passed over, never read, and the manifests beside it are.
  ASSERT_TRUE(MakePipe(Manifest(L"1234560")));
  // The pipe still stands at 1234560 while this one is looked for.
  Put(Manifest(L"7654321"), ManifestText("7654321", "Tarn Game"));
  EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), "7654321");
  DeleteFileW(Manifest(L"7654321").c_str());

  // A folder with a manifest's name gives no id either. The file of that name had to go first, as
  // CreateDirectoryW fails where one stands.
  ASSERT_TRUE(CreateDirectoryW(Manifest(L"7654321").c_str(), nullptr));
  EXPECT_STREQ(SteamAppIdOfProgramFolder().c_str(), "");
}

TEST(ProtonPrefixAppId, IsThePrefixSteamNamesInTheEnvironment) {
  const struct {
    const wchar_t* value;  // nullptr: unset
    const char* appId;
  } cases[] = {
      {nullptr, ""},
      {L"/home/deck/.local/share/Steam/steamapps/compatdata/1234560", "1234560"},
      {L"/home/deck/.local/share/Steam/steamapps/compatdata/3512345678/", "3512345678"},
      {L"/home/deck/.local/share/Steam/steamapps/compatdata/1234560/pfx", ""},
      {L"", ""},
  };
  for (const auto& c : cases) {
    // Unsetting a variable that is not set may report failure, so the result counts only when
    // there is a value to set.
    ASSERT_TRUE(SetEnvironmentVariableW(L"STEAM_COMPAT_DATA_PATH", c.value) || !c.value);
    EXPECT_STREQ(ProtonPrefixAppId().c_str(), c.appId) << testing::PrintToString(c.value);
  }
  // Longer than the first guess at its room.
  const std::wstring deep = L"/run/media/" + std::wstring(400, L'd') + L"/steamapps/compatdata/42";
  // 11 + 400 + 24 = 435 characters with the id as the last two, so a path cut short would lose it.
  ASSERT_TRUE(SetEnvironmentVariableW(L"STEAM_COMPAT_DATA_PATH", deep.c_str()));
  EXPECT_STREQ(ProtonPrefixAppId().c_str(), "42");
  // The environment belongs to the whole process, so later tests would see the value too.
  SetEnvironmentVariableW(L"STEAM_COMPAT_DATA_PATH", nullptr);
}

TEST(ProgramFileName, IsTheExecutablesOwnName) {
  // Holds only as long as the build gives this test program that name.
  EXPECT_STREQ(ProgramFileName().c_str(), "steam_library_test.exe");
}
}  // namespace
