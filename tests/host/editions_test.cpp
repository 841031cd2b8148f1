// The check before installing over the game executable: which folders install at once, which warn
// first, and what the player's answer leaves behind.
#include <gtest/gtest.h>

#include "base/sha256.h"
#include "patch/handlers.h"
#include "payloads/release.h"
#include "tests/host/fake_platform.h"

namespace {
// The contents matter only through their digests, so these need not be real programs, but they
// must differ from one another.
const std::string kDownloadGame = "MZ the download edition";
const std::string kBoxedGame = "MZ the boxed edition, a little longer";
const std::string kOtherGame = "MZ a trial edition the patch was not made for";
const std::string kOldArchive = "an archive of the game's own";

// The digest by which a release knows an edition. It covers all the bytes, so a game executable
// changed in one byte no longer matches.
std::array<std::uint8_t, 32> DigestOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return hash.Finish();
}

// This game's release, made for the download and boxed editions. kOtherGame is left out on
// purpose, and so is the release's own game executable, which must nevertheless pass as already
// patched.
TestRelease WithEditions() {
  TestRelease release = ThisGameRelease();
  release.spec.editions = {{"下载版 1.0", DigestOf(kDownloadGame)},
                           {"盒装版 1.02", DigestOf(kBoxedGame)}};
  return release;
}

// Lists the edition names one to a line, in the order WithEditions gives them. A change to the
// names there must be made here too.
const std::string kEditionsAndQuestion =
    "\n\n本汉化补丁适用于以下版本：\n下载版 1.0\n盒装版 1.02\n\n"
    "安装后，游戏可能无法启动。是否仍要安装？";
const FakeBox kUnmatched = {
    "游戏目录中的游戏程序 Tarnwick.exe 与本汉化补丁适用的版本不符。" + kEditionsAndQuestion,
    FakeBoxKind::Warning, "版本不符"};
const FakeBox kAbsent = {"游戏目录中没有找到游戏程序 Tarnwick.exe。" + kEditionsAndQuestion,
                         FakeBoxKind::Warning, "版本不符"};
const FakeBox kUnreadable = {
    "无法读取游戏目录中的游戏程序 Tarnwick.exe，不能确认它是本汉化补丁适用的版本。" +
        kEditionsAndQuestion,
    FakeBoxKind::Warning, "版本不符"};
const FakeBox kInstalled = {"汉化安装成功", FakeBoxKind::Plain, "成功啦"};

std::string PayloadBytes(int index) {
  const PatchPayload& payload = InstalledPayload(index);
  return std::string(reinterpret_cast<const char*>(payload.bytes()), payload.size());
}

// The game executable's content in the folder; "" for none.
enum class Game { None, Download, Boxed, Other, Ours };

// None gives the same "" as an empty file would, so callers test for None first and then add no
// file at all.
std::string ContentOf(Game game) {
  switch (game) {
    case Game::Download:
      return kDownloadGame;
    case Game::Boxed:
      return kBoxedGame;
    case Game::Other:
      return kOtherGame;
    case Game::Ours:
      return PayloadBytes(1);
    case Game::None:
      break;
  }
  return "";
}

// `answers` are the replies to the warning in turn; with none given, the warning counts as
// answered No. A case without a warning shows the success box alone.
struct EditionCase {
  const char* what;
  Game game;
  bool unreadable, directory;  // the game executable cannot be read; a folder bears its name
  std::vector<bool> answers;   // Yes or No to the warning
  std::vector<FakeBox> boxes;
  bool installed;  // otherwise the folder is left as it was
};

TEST(HandleInstallClicked, WarnsUnlessTheGameIsAnEditionThePatchWasMadeFor) {
  // A folder bearing the executable's name is reported as absent, not as unreadable. The
  // unreadable cases hold the right edition, which shows that a game that cannot be checked is
  // warned about even when it would have matched.
  const EditionCase cases[] = {
      {"the download edition", Game::Download, false, false, {}, {kInstalled}, true},
      {"the boxed edition", Game::Boxed, false, false, {}, {kInstalled}, true},
      {"already patched", Game::Ours, false, false, {}, {kInstalled}, true},
      {"another edition, No", Game::Other, false, false, {false}, {kUnmatched}, false},
      {"another edition, No by default", Game::Other, false, false, {}, {kUnmatched}, false},
      {"another edition, Yes", Game::Other, false, false, {true}, {kUnmatched, kInstalled}, true},
      {"no game executable, No", Game::None, false, false, {false}, {kAbsent}, false},
      {"no game executable, Yes", Game::None, false, false, {true}, {kAbsent, kInstalled}, true},
      {"a folder in its place, No", Game::None, false, true, {false}, {kAbsent}, false},
      {"unreadable, No", Game::Download, true, false, {false}, {kUnreadable}, false},
      {"unreadable, Yes", Game::Download, true, false, {true}, {kUnreadable, kInstalled}, true},
  };
  for (const EditionCase& c : cases) {
    ResetFake(WithEditions());
    fake.files = {{"extrans.dll", ""}, {"patch.xp3", kOldArchive}};
    if (c.game != Game::None) fake.files["Tarnwick.exe"] = ContentOf(c.game);
    if (c.unreadable) fake.unreadable.insert("Tarnwick.exe");
    if (c.directory) fake.directories.insert("Tarnwick.exe");
    // Copied once the folder is fully set up and before the click, so that a refused install can
    // be compared with all of it, the game's own archive included.
    const std::map<std::string, std::string> before = fake.files;
    fake.goAheads = c.answers;
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, c.boxes) << c.what;
    if (c.installed) {
      EXPECT_EQ(fake.files.at("patch.xp3"), PayloadBytes(0)) << c.what;
      EXPECT_EQ(fake.files.at("Tarnwick.exe"), PayloadBytes(1)) << c.what;
    } else {
      EXPECT_EQ(fake.files, before) << c.what;
      // The comparison above would miss a file rewritten with the same bytes; after No, nothing
      // may be written at all.
      EXPECT_TRUE(fake.written.empty()) << c.what;
    }
  }
}

// Without editions there is nothing to compare with, so even a missing or unknown game executable
// is installed over without a warning, and no digest is taken.
TEST(HandleInstallClicked, ChecksNothingWhereTheReleaseNamesNoEditions) {
  for (const Game game : {Game::None, Game::Other}) {
    ResetFake();
    if (game != Game::None) fake.files["Tarnwick.exe"] = ContentOf(game);
    HandleInstallClicked();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{kInstalled});
    EXPECT_EQ(fake.files.at("Tarnwick.exe"), PayloadBytes(1));
    EXPECT_EQ(fake.digests, 0);
  }
}

// The fake records the request to prepare a file apart from the digests taken. The window's
// opening may ask for the first but must not wait for the second, so `digests` stays 0 even with
// editions.
TEST(HandleWindowCreated, StartsReadingTheGameExecutableOnlyWhereTheReleaseNamesEditions) {
  const struct {
    const char* what;
    TestRelease release;
    std::vector<std::string> prepared;
  } cases[] = {
      {"no editions", ThisGameRelease(), {}},
      {"editions", WithEditions(), {"Tarnwick.exe"}},
  };
  for (const auto& c : cases) {
    ResetFake(c.release);
    fake.files["extrans.dll"] = "";
    HandleWindowCreated();
    EXPECT_TRUE(fake.windowShown) << c.what;
    EXPECT_EQ(fake.prepared, c.prepared) << c.what;
    EXPECT_EQ(fake.digests, 0) << c.what << ": nothing is read while the window opens";
  }
}
}  // namespace
