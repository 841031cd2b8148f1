// Steam's app manifests as they come, damaged ones included, and the names around them: the
// manifests' file names and the prefix that Proton names in a game's environment.
#include "platform/steam/pure/app_manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// As Steam writes one: tabs, nested blocks, a path with its backslashes doubled.
const char kSteamsOwn[] =
    "\"AppState\"\n{\n\t\"appid\"\t\t\"1234560\"\n\t\"Universe\"\t\t\"1\"\n"
    "\t\"name\"\t\t\"Brindlemoor ~Velloran~\"\n\t\"StateFlags\"\t\t\"4\"\n"
    "\t\"installdir\"\t\t\"Brindlemoor\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"1234561\"\n\t\t{\n"
    "\t\t\t\"manifest\"\t\t\"8812345678901234567\"\n\t\t\t\"size\"\t\t\"6291456\"\n\t\t}\n\t}\n"
    "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"schinese\"\n"
    "\t\t\"installdir\"\t\t\"D:\\\\Other\"\n\t}\n}\n";

// A row gives the text, whether the reader takes it, and the two values wanted. A refused text
// wants both values empty, so a reader that fills installDir and then meets a fault later in the
// text must not leave it set. A stray closing brace, a second AppState block or a repeated key
// thus costs the whole result, even where the two appid values are equal.
TEST(ReadAppManifest, TakesTheAppStateBlocksOwnAppIdAndInstallFolder) {
  const struct {
    // Held as std::string because one row has a zero byte inside the folder's name. A plain
    // pointer would end that text at "Ga", and it would be refused as an unterminated string
    // instead of for the zero byte.
    std::string text;
    bool read;
    const char *appId, *installDir;
  } cases[] = {
      {kSteamsOwn, true, "1234560", "Brindlemoor"},
      // The block's own keys in any letter case, bare words, comments, a byte order mark.
      {"\xEF\xBB\xBF// written by hand\n\"APPSTATE\" { \"AppID\" \"42\" \"InstallDir\" "
       "\"Tarn Game\" // the folder\n}",
       true, "42", "Tarn Game"},
      {"AppState { appid 7 installdir Tarn_Game }", true, "7", "Tarn_Game"},
      {"\"AppState\"{\"installdir\"\"Game\"}", true, "",
       "Game"},  // no app id: the file's name says
      // Escapes: \\ and \" stand for themselves, \n and \t as Steam means them.
      {"\"AppState\" { \"installdir\" \"Say \\\"Hi\\\" \\\\ 〜\\q\" }", true, "",
       "Say \"Hi\" \\ 〜\\q"},
      {"\"AppState\" { \"installdir\" \"a\\tb\\nc\" }", true, "", "a\tb\nc"},
      // Keys named installdir or appid inside a block of the manifest's are not its own.
      {"\"AppState\" { \"installdir\" \"Game\" \"UserConfig\" { \"installdir\" \"Other\" "
       "\"appid\" \"9\" } }",
       true, "", "Game"},
      {"\"AppState\" { \"UserConfig\" { \"installdir\" \"Other\" } }", false, "", ""},
      // Another top-level block does not count; installdir there is not the game's.
      {"\"Other\" { \"installdir\" \"Other\" } \"AppState\" { \"installdir\" \"Game\" }", true, "",
       "Game"},
      {"\"Other\" { \"installdir\" \"Game\" }", false, "", ""},
      // Damaged.
      {"", false, "", ""},
      {"\"AppState\" { \"installdir\" \"Game }", false, "", ""},  // unterminated
      {"\"AppState\" { \"installdir\" \"Game\"", false, "", ""},  // unclosed block
      {"\"AppState\" { \"installdir\" \"Game\" } }", false, "", ""},
      {"\"AppState\" { \"installdir\" }", false, "", ""},  // a key without a value
      {"\"AppState\" { \"installdir\" \"Game\" \"name\" }", false, "", ""},
      {"\"AppState\" { \"installdir\" { \"Game\" } }", false, "", ""},
      {"\"AppState\" { \"installdir\" \"\" }", false, "", ""},
      {"\"AppState\" { \"installdir\" \"Game\" \"installdir\" \"Other\" }", false, "", ""},
      {"\"AppState\" { \"appid\" \"1\" \"appid\" \"1\" \"installdir\" \"Game\" }", false, "", ""},
      {"\"AppState\" { \"installdir\" \"Game\" } \"AppState\" { \"installdir\" \"Game\" }", false,
       "", ""},
      {"\"AppState\" { \"appid\" \"12a\" \"installdir\" \"Game\" }", false, "", ""},
      {"\"AppState\" { \"appid\" \"0123\" \"installdir\" \"Game\" }", false, "", ""},
      {"\"AppState\" { \"appid\" \"12345678901\" \"installdir\" \"Game\" }", false, "", ""},
      {std::string("\"AppState\" { \"installdir\" \"Ga") + '\0' + "me\" }", false, "", ""},
      {"\"AppState\" \"Game\"", false, "", ""},
      {"{ \"installdir\" \"Game\" }", false, "", ""},
  };
  for (const auto& c : cases) {
    AppManifest manifest;
    // Filled beforehand so that rows wanting an empty app id show the reader clearing it. Without
    // this, a reader that leaves appId alone when the text has none, or when it refuses the text,
    // would pass unnoticed.
    manifest.appId = Text("left over");
    EXPECT_EQ(ReadAppManifest(c.text.data(), c.text.size(), manifest), c.read) << c.text;
    // Both sides are character pointers, so the comparison has to be by content; EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ(manifest.appId.c_str(), c.appId) << c.text;
    EXPECT_STREQ(manifest.installDir.c_str(), c.installDir) << c.text;
  }
}

// Two limits, each tried on both sides. The refused texts are well formed otherwise, so it is the
// size or the depth alone that turns them down.
TEST(ReadAppManifest, TakesNoTextLargerThanAManifestNorBlocksNestedDeeperThanOnes) {
  std::string huge = kSteamsOwn;
  // The last two characters are the closing brace and its line break, so the note lands inside the
  // AppState block as a proper key and value. Its value alone is as long as the limit, which puts
  // the whole text past it.
  huge.insert(huge.size() - 2, "\t\"note\" \"" + std::string(kMostAppManifestBytes, 'x') + "\"\n");
  std::string atMost = kSteamsOwn;
  // Spaces before the closing brace bring the text to exactly the limit without changing its
  // meaning. The count is an unsigned difference, so kSteamsOwn has to stay shorter than the
  // limit.
  atMost.insert(atMost.size() - 2, std::string(kMostAppManifestBytes - atMost.size(), ' '));
  ASSERT_EQ(atMost.size(), kMostAppManifestBytes);
  // The AppState block is level 1 and both loops start there, so depth 16 opens 15 blocks named k
  // inside it. The install folder comes before them, which leaves nothing but the nesting to
  // object to.
  const auto nested = [](int depth) {
    std::string text = "\"AppState\" { \"installdir\" \"Game\" ";
    for (int i = 1; i < depth; ++i) text += "\"k\" { ";
    for (int i = 1; i < depth; ++i) text += "} ";
    return text + "}";
  };
  const struct {
    std::string text;
    bool read;
  } cases[] = {{huge, false}, {atMost, true}, {nested(16), true}, {nested(17), false}};
  for (const auto& c : cases) {
    AppManifest manifest;
    EXPECT_EQ(ReadAppManifest(c.text.data(), c.text.size(), manifest), c.read) << c.text.size();
  }
}

// Folder names count whole and in either letter case: "commons" and "my steamapps" do not match.
// The game's folder must sit directly under common, with a closing backslash allowed, and the path
// must not begin at steamapps itself.
TEST(PlaceInSteamLibrary, FindsTheManifestsFolderTwoLevelsAboveTheGames) {
  const struct {
    const wchar_t* folder;
    bool placed;
    const wchar_t *steamApps, *name;
  } cases[] = {
      {L"\\\\?\\Z:\\home\\deck\\.local\\share\\Steam\\steamapps\\common\\Brindlemoor", true,
       L"\\\\?\\Z:\\home\\deck\\.local\\share\\Steam\\steamapps\\", L"Brindlemoor"},
      {L"D:\\SteamLibrary\\SteamApps\\Common\\ブリンドル〜ヴェロラン♪\\", true,
       L"D:\\SteamLibrary\\SteamApps\\", L"ブリンドル〜ヴェロラン♪"},
      {L"\\\\?\\UNC\\server\\games\\steamapps\\common\\Tarn Game", true,
       L"\\\\?\\UNC\\server\\games\\steamapps\\", L"Tarn Game"},
      {L"D:\\steamapps\\common\\Game\\bin", false, L"", L""},
      {L"D:\\steamapps\\common", false, L"", L""},
      {L"D:\\steamapps\\commons\\Game", false, L"", L""},
      {L"D:\\my steamapps\\common\\Game", false, L"", L""},
      {L"D:\\steamapps\\common\\\\Game", false, L"", L""},
      {L"steamapps\\common\\Game", false, L"", L""},
      {L"D:\\Games\\Brindlemoor", false, L"", L""},
      {L"", false, L"", L""},
  };
  for (const auto& c : cases) {
    LibraryPlace place = {};
    // Stops the test on a wrong answer, since the offsets read below mean something only for a
    // folder that was placed.
    ASSERT_EQ(PlaceInSteamLibrary(c.folder, place), c.placed) << c.folder;
    if (!c.placed) continue;
    EXPECT_EQ(std::wstring(c.folder, place.steamAppsLength), c.steamApps);
    EXPECT_EQ(std::wstring(c.folder + place.folderStart, place.folderLength), c.name);
  }
}

// An empty result stands for any name that is refused. The number may have ten digits, as in
// 4294967295, the largest that fits 32 bits, but eleven are too many, and a leading zero is
// refused. The fixed parts match in either letter case, and nothing may stand before or after
// them.
TEST(AppIdOfManifestName, IsTheNumberBetweenTheNamesParts) {
  const struct {
    const char *name, *appId;
  } cases[] = {
      {"appmanifest_1234560.acf", "1234560"},
      {"AppManifest_42.ACF", "42"},
      {"appmanifest_4294967295.acf", "4294967295"},
      {"appmanifest_.acf", ""},
      {"appmanifest_12a.acf", ""},
      {"appmanifest_0123.acf", ""},
      {"appmanifest_12345678901.acf", ""},
      {"appmanifest_123.acf.bak", ""},
      {"appmanifest_123.vdf", ""},
      {"libraryfolders.vdf", ""},
      {"xappmanifest_123.acf", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(AppIdOfManifestName(c.name).c_str(), c.appId) << c.name;
}

// The number has to be the path's last part and compatdata the whole part before it, so a path
// going on to pfx gives nothing, and neither does mycompatdata. Closing separators are passed
// over, even two of them, and both slashes count, as the value may be a Unix or a Windows path.
// Zero is no app id.
TEST(AppIdOfCompatDataPath, IsTheNumberAfterCompatdata) {
  const struct {
    const char *value, *appId;
  } cases[] = {
      {"/home/deck/.local/share/Steam/steamapps/compatdata/1234560", "1234560"},
      {"/home/deck/.local/share/Steam/steamapps/compatdata/1234560/", "1234560"},
      {"/run/media/mmcblk0p1/steamapps/compatdata/3512345678//", "3512345678"},
      {"Z:\\home\\deck\\steamapps\\compatdata\\42\\", "42"},
      {"compatdata/42", "42"},
      {"/steamapps/CompatData/42", "42"},
      {"/home/deck/.local/share/Steam/steamapps/compatdata", ""},
      {"/home/deck/.local/share/Steam/steamapps/compatdata/", ""},
      {"/home/deck/steamapps/compatdata/1234560/pfx", ""},
      {"/home/deck/steamapps/compatdata/12a", ""},
      {"/home/deck/steamapps/compatdata/0", ""},
      {"/home/deck/steamapps/mycompatdata/42", ""},
      {"/home/deck/prefixes/42", ""},
      {"42", ""},
      {"/42", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(AppIdOfCompatDataPath(c.value).c_str(), c.appId) << c.value;
}
}  // namespace
