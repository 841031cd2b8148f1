// xp3tool pack: a folder of the engine's kinds of files packed and read back by the check the
// release program makes, byte for byte; the same bytes from another place; the names and things
// it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pack_folder.h"
#include "xp3.h"

namespace fs = std::filesystem;

namespace {

using xp3::Bytes;

// One file of a test folder. MakeFolder writes it to disk under this name, and the tests then
// expect the archive's entry to carry the same name and bytes.
struct Fixture {
  std::string name;  // below the folder, '/' between levels
  Bytes data;
};

// Repeated text is what zlib shrinks well, so a file made this way is expected to be compressed in
// the archive.
Bytes Text(const std::string& line, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), line.begin(), line.end());
  return out;
}

// The standard fixes the sequence std::mt19937 gives for a seed, so each run gets the same bytes
// and a failure can be repeated. Different seeds keep the fixtures from sharing content.
Bytes Noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  // The cast keeps the low 8 bits of each 32-bit number.
  for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(random());
  return out;
}

// Overwrites the start of the body, so the size stays as it was. The body must be at least as long
// as the head, or the copy would run past its end.
Bytes WithHead(const std::string& head, Bytes body) {
  std::copy(head.begin(), head.end(), body.begin());
  return body;
}

// The engine's kinds of files: a scenario and a script, a picture and a sound (already
// compressed, random bytes behind their signatures), a name in Japanese, an empty file, files in
// sub-folders, a script of several segments and a bitmap of several that zlib does not shrink.
std::vector<Fixture> EngineKinds() {
  // The tests pick files out by their place in this list: 0 is a script, 2 the picture, 3 the
  // sound, 6 Config.tjs and 7 the bitmap. Append new kinds at the end, and adjust the segment
  // count and the "5 of 8" note with them.
  return {
      {"first.ks", Text("*start|\r\n[cm]The wind crossed the moor.[p]\r\n", 40)},
      {"startup.tjs", Text("Scripts.execStorage(\"system/Initialize.tjs\");\n", 3)},
      {"bgimage/moor.png", WithHead("\x89PNG\r\n\x1a\n", Noise(70000, 1))},
      {"bgm/theme.ogg", WithHead("OggS", Noise(90000, 2))},
      {u8"scenario/第一章・霧の朝.ks", Text(u8"「おはよう」[p]\r\n", 300)},
      {"empty.txt", {}},
      {"system/Config.tjs", Text("var width = 800, height = 600;\n", 60000)},
      {"image/noise.bmp", WithHead("BM", Noise(xp3::kPackSegmentSize * 2 + 1234, 3))},
  };
}

// Gives each test a folder of its own under the system's temporary folder, made anew before the
// test and removed after it.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart test programs that run at once, and the test's name keeps apart
    // the tests of one program.
    root_ = fs::temp_directory_path() /
            ("pack-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An ended run may have left a folder under the same process id; its files would otherwise be
    // packed or found by this test.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes the files below root_/name and returns that folder. With no files the folder is still
  // made, which the test of an empty folder needs.
  fs::path MakeFolder(const std::string& name, const std::vector<Fixture>& files) {
    const fs::path folder = root_ / name;
    fs::create_directories(folder);
    for (const Fixture& file : files) {
      // u8path takes the name as UTF-8 whatever the locale.
      const fs::path path = folder / fs::u8path(file.name);
      fs::create_directories(path.parent_path());
      // The stream is a temporary, so it is closed, and the file complete, at the end of this
      // statement. An empty fixture writes no bytes but still creates its file.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data.data()),
                 static_cast<std::streamsize>(file.data.size()));
    }
    return folder;
  }

  // A file that cannot be opened reads as empty, so a caller comparing two files should first know
  // that both were written.
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path root_;
};

// Tells whether the needle lies in the haystack as one unbroken run. An empty needle is found in
// any haystack that has bytes, so only a needle with content proves something.
bool Holds(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

TEST_F(PackTest, TheReleaseProgramsCheckReadsEveryFileBack) {
  const std::vector<Fixture> files = EngineKinds();
  const fs::path folder = MakeFolder("game", files);
  const fs::path out = root_ / "patch2.xp3";
  const PackOutcome outcome = PackFolder(folder, out, 3);
  // Ends the test on a fault, since the archive is read next. The message is built only on
  // failure, so front() is not called on an empty list.
  ASSERT_TRUE(outcome.faults.empty()) << outcome.faults.front();
  EXPECT_EQ(outcome.files, files.size());

  const Bytes archive = Read(out);
  EXPECT_EQ(archive.size(), outcome.bytes);
  xp3::MemorySource source(archive);
  // Collects what the one-pass check hands to its callback. It must equal the whole archive, so
  // the check has to pass on each byte once and in order, the parts between the files' data
  // included.
  Bytes passed;
  const xp3::CheckReport onePass =
      xp3::CheckArchiveInOnePass(source, [&passed](const std::uint8_t* data, std::size_t size) {
        passed.insert(passed.end(), data, data + size);
      });
  EXPECT_EQ(onePass.fault, "");
  EXPECT_TRUE(onePass.withoutAdler.empty());
  EXPECT_TRUE(passed == archive);
  std::vector<xp3::Entry> read;
  const xp3::CheckReport report = xp3::CheckArchive(source, &read);
  ASSERT_EQ(report.fault, "");
  // Together with the search by name below, the equal count shows that the archive holds no entry
  // beyond the fixtures, whose names all differ.
  ASSERT_EQ(read.size(), files.size());
  for (const Fixture& file : files) {
    const auto entry = std::find_if(read.begin(), read.end(),
                                    [&](const xp3::Entry& e) { return e.name == file.name; });
    // Must stop the test here, as the next line would otherwise dereference read.end().
    ASSERT_NE(entry, read.end()) << file.name;
    EXPECT_TRUE(entry->data == file.data) << file.name;
  }
  // In the index's fixed order, by UTF-16 units.
  for (std::size_t i = 1; i < read.size(); ++i)
    EXPECT_TRUE(xp3::EntryNameBefore(read[i - 1].name, read[i].name)) << read[i].name;
  // Config.tjs (1.8 MB) takes four zlib segments; the bitmap's three pieces, which zlib does not
  // shrink, lie back to back in one stored segment; every other file takes one.
  EXPECT_EQ(report.segments, files.size() + 3);
  // Pictures and sound are stored as they are, scripts compressed.
  EXPECT_TRUE(Holds(archive, files[2].data));
  EXPECT_TRUE(Holds(archive, files[3].data));
  // The bitmap is sought as one run of its full length, so a single byte between its three pieces
  // would fail this.
  EXPECT_TRUE(Holds(archive, files[7].data));
  EXPECT_FALSE(Holds(archive, files[0].data));
  // Only the first 4096 bytes are sought. The whole file spans several segments and could be
  // missing as one run even if stored, while its first 4096 bytes lie within one segment and would
  // be found.
  EXPECT_FALSE(Holds(archive, Bytes(files[6].data.begin(), files[6].data.begin() + 4096)));
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_NE(outcome.notes[0].find("5 of 8 files lie in sub-folders"), std::string::npos)
      << outcome.notes[0];
  EXPECT_EQ(fs::directory_iterator(root_)->path().filename(), "game");
}

TEST_F(PackTest, TheSameFolderGivesTheSameBytesFromAnotherPlace) {
  const fs::path folder = MakeFolder("game", EngineKinds());
  const fs::path elsewhere = root_ / "copies" / "deeper" / "game";
  // Makes only the levels above "game"; fs::copy makes the last one itself.
  fs::create_directories(elsewhere.parent_path());
  fs::copy(folder, elsewhere, fs::copy_options::recursive);
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder)) {
    // fs::copy does not promise to keep write times, and the archive's bytes depend on them, so
    // each is set from the original. lexically_relative turns folder/bgm/theme.ogg into
    // bgm/theme.ogg, which is then looked up in the copy.
    fs::last_write_time(elsewhere / file.path().lexically_relative(folder), file.last_write_time());
  }
  // The last argument differs between the runs (1, 4 and later 2), so the equality below also
  // shows that it has no influence on the bytes.
  ASSERT_TRUE(PackFolder(folder, root_ / "a.xp3", 1).faults.empty());
  // The archive goes beside the packed folder, not into it, since PackFolder refuses a folder that
  // would contain its own output.
  ASSERT_TRUE(PackFolder(elsewhere, root_ / "copies" / "b.xp3", 4).faults.empty());
  const Bytes first = Read(root_ / "a.xp3");
  EXPECT_TRUE(first == Read(root_ / "copies" / "b.xp3"));

  // The time each file was last written is its own, and is kept.
  fs::last_write_time(elsewhere / "first.ks",
                      fs::last_write_time(elsewhere / "first.ks") - std::chrono::hours(24));
  ASSERT_TRUE(PackFolder(elsewhere, root_ / "copies" / "c.xp3", 2).faults.empty());
  EXPECT_FALSE(Read(root_ / "copies" / "c.xp3") == first);
}

TEST(PackNames, RefusesWhatTheIndexCannotHoldOrTheEngineCannotFind) {
  // With a limit of 32767 units, 32766 letters and 霧 make 32767 and fit, though they are 32769
  // bytes long. The same letters and 𠀋, a surrogate pair, make 32768 and are refused.
  const struct {
    std::string name;
    std::string fault;  // a part of it; "" where the name is fine
  } cases[] = {
      {"first.ks", ""},
      {u8"シナリオ/第1話.ks", ""},
      {"a..b.txt", ""},
      {".hidden", ""},
      {u8"image/𠀋.png", ""},
      {std::string(xp3::kMaxNameUnits, 'n'), ""},
      {std::string(xp3::kMaxNameUnits + 1, 'n'), "32768 UTF-16 units long"},
      // The length counts UTF-16 units, not bytes: 霧 is one, 𠀋 two.
      {std::string(xp3::kMaxNameUnits - 1, 'n') + u8"霧", ""},
      {std::string(xp3::kMaxNameUnits - 1, 'n') + u8"𠀋", "32768 UTF-16 units long"},
      {"", "has no name"},
      {"a//b.ks", "empty level"},
      {"/a.ks", "empty level"},
      {"sub/", "empty level"},
      {"../a.ks", "\"..\" level"},
      {"sub/../a.ks", "\"..\" level"},
      {"sub/./a.ks", "\".\" level"},
      {"sub\\a.ks", "reads as a /"},
      {"bad\xff.ks", "not valid UTF-8"},
      {"over\xc0\xaf.ks", "not valid UTF-8"},
      {"surrogate\xed\xa0\x80.ks", "not valid UTF-8"},
      {"cut\xe3\x81", "not valid UTF-8"},
      {"tab\t.ks", "control character"},
      {"arc>entry.ks", "character >"},
      {"what?.ks", "character ?"},
      {"c:drive.ks", "character :"},
  };
  for (const auto& test : cases) {
    const std::string fault = xp3::EntryNameFault(test.name);
    // The empty case needs a branch of its own: find("") succeeds in any string, so a fault
    // reported for a good name would go unnoticed.
    if (test.fault.empty())
      EXPECT_EQ(fault, "") << test.name.substr(0, 40);
    else
      EXPECT_NE(fault.find(test.fault), std::string::npos)
          << test.name.substr(0, 40) << ": " << fault;
  }
}

TEST(PackNames, CompressesByKindAsTheEnginesReleaseToolDoes) {
  // The kind is read from the extension without regard to letter case, as startup.TJS shows. It is
  // only a first choice: face.bmp counts as compressed here, yet a bitmap that zlib cannot shrink
  // is still stored.
  for (const char* name : {"first.ks", "a/startup.TJS", "readme.txt", "data.csv", "font.ttf",
                           "face.bmp", "se.wav", "plugin/extrans.dll", "textrender.tpm"})
    EXPECT_TRUE(xp3::CompressedByKind(name)) << name;
  // A name without a dot has no kind, even where it spells one, as "ks" does. A dot in a folder's
  // name does not count either, so "dir.ks/file" is not compressed.
  for (const char* name : {"bg.png", "cg.jpg", "bgm.ogg", "voice.opus", "op.mpg", "op.wmv",
                           "op.mp4", "noext", "ks", "dir.ks/file"})
    EXPECT_FALSE(xp3::CompressedByKind(name)) << name;
}

TEST_F(PackTest, RefusesEachFileItCannotTakeNamingIt) {
  // Voice.ogg and voice.OGG differ only in letter case, so the test needs a file system that keeps
  // both. Together they make one fault; ok.ks makes none.
  const fs::path folder = MakeFolder("game", {{"ok.ks", Text("[p]", 3)},
                                              {"Voice.ogg", Noise(10, 4)},
                                              {"voice.OGG", Noise(10, 5)},
                                              {"bad\xff.ks", Text("x", 1)}});
  // The target is relative to the link's own folder, so the link leads to a good file and is
  // refused for being a link.
  fs::create_symlink("ok.ks", folder / "link.ks");
  // Following this link would walk the whole file system.
  fs::create_directory_symlink("/", folder / "everything");
  // Opening a pipe to read it waits for a writer, so it has to be recognised by its type before it
  // is opened.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  ASSERT_TRUE(fs::is_symlink(folder / "link.ks"));
  ASSERT_TRUE(fs::is_symlink(folder / "everything"));
  ASSERT_TRUE(fs::is_fifo(folder / "pipe"));

  const fs::path out = root_ / "patch2.xp3";
  const PackOutcome outcome = PackFolder(folder, out, 2);
  // Counts the faults containing the text, so a fault reported twice fails as surely as one left
  // out.
  const auto named = [&](const std::string& part) {
    return std::count_if(outcome.faults.begin(), outcome.faults.end(),
                         [&](const std::string& f) { return f.find(part) != std::string::npos; });
  };
  // One each for the link to a file, the link to a folder, the pipe, the pair of names and the
  // broken UTF-8: the faults are gathered, not cut off at the first.
  EXPECT_EQ(outcome.faults.size(), 5u);
  EXPECT_EQ(named("link.ks: is a link"), 1);
  EXPECT_EQ(named("everything: is a link"), 1);
  EXPECT_EQ(named("pipe: is not a file or folder"), 1);
  EXPECT_EQ(named("is one name with"), 1);
  EXPECT_EQ(named("is not valid UTF-8"), 1);
  EXPECT_FALSE(fs::exists(out));
  // A refused folder must leave neither the archive nor the file under its ".packing" name.
  EXPECT_FALSE(fs::exists(root_ / "patch2.xp3.packing"));

  const PackOutcome inside = PackFolder(folder, folder / "patch2.xp3", 2);
  // The folder still holds the five faults from above, yet only this one is reported: an output
  // inside the folder is refused ahead of them.
  ASSERT_EQ(inside.faults.size(), 1u);
  EXPECT_NE(inside.faults[0].find("into itself"), std::string::npos) << inside.faults[0];
  const PackOutcome empty = PackFolder(MakeFolder("nothing", {}), out, 2);
  ASSERT_EQ(empty.faults.size(), 1u);
  EXPECT_NE(empty.faults[0].find("holds no files"), std::string::npos);
}

}  // namespace
