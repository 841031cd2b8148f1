// The release section as the release program writes it and the program reads it in place.
#include "payloads/release.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "format/release_layout.h"
#include "image/release_section.h"
#include "platform/platform.h"
#include "tests/host/fake_platform.h"

namespace {
// Takes the characters as raw bytes, so a picture or a program that is no valid UTF-8 passes
// through unchanged.
ByteVector BytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// A complete release with both an archive and a game executable, and with no further files,
// editions or kept originals. The tests change single fields of it. Payload contents are passed in
// the order archive, files, game executable, leaving out what the spec does not have.
ReleaseSpec SecondGame() {
  ReleaseSpec spec;
  spec.archive = "patch2.xp3";
  spec.archiveName = "patch2.xp3";
  spec.gameExecutable = "Saltmere.exe";
  spec.gameExecutableName = "Saltmere.exe";
  spec.marker = "saltmere_engine.dll";
  spec.title = "Saltmere ～潮声之町～";
  spec.missingFolderText = "请放到游戏目录里。\n再运行。";
  spec.noticeText = "免费发布";
  spec.noticeCaption = "灯鱼汉化组的话";
  spec.forum = "https://lanternfish.example.net";
  return spec;
}

// Builds the string from the payload's size and not up to a zero byte, since a payload is binary
// and may be empty.
std::string Payload(const PatchPayload& payload) {
  return std::string(reinterpret_cast<const char*>(payload.bytes()), payload.size());
}

TEST(ReadRelease, ReadsBackEverythingTheReleaseProgramWrote) {
  const ReleaseSpec spec = SecondGame();
  // 70000 bytes are more than 16 bits can count, so a size cut to 16 bits would show. The other
  // two hold bytes above 0x7F.
  const std::string archive(70000, 'a'), game = "MZ\x90", picture = "\xFF\xD8\xFF\xE0 jpeg";
  const ByteVector section =
      ReleaseSectionBytes(spec, BytesOf(picture), {BytesOf(archive), BytesOf(game)});
  // At an odd address too: nothing in the section is read as an aligned integer.
  for (size_t offset : {0, 1}) {
    // Puts `offset` filler bytes ahead of the section, so that it starts one byte further on in
    // the second round. The release is read in place, so this vector has to live as long as
    // `release` is used.
    std::vector<unsigned char> placed(offset);
    placed.insert(placed.end(), section.begin(), section.end());
    Release release;
    ASSERT_TRUE(ReadRelease(placed.data() + offset, section.size(), &release)) << offset;
    // Must hold before the rows are looked at, since the checks below index payloads 0 and 1.
    ASSERT_EQ(release.payloadCount, 2);
    EXPECT_STREQ(release.payloads[0].fileName, "patch2.xp3");
    EXPECT_TRUE(release.payloads[0].goesOnRemoval);
    EXPECT_FALSE(release.payloads[0].isGameExecutable);
    // Compares addresses: gameExecutable points at the last payload's own row and is no separate
    // copy.
    ASSERT_EQ(release.gameExecutable, &release.payloads[1]);
    EXPECT_STREQ(release.gameExecutable->fileName, "Saltmere.exe");
    EXPECT_FALSE(release.gameExecutable->goesOnRemoval);
    EXPECT_STREQ(release.gameExecutableName, "Saltmere.exe");
    EXPECT_STREQ(release.marker, spec.marker.c_str());
    EXPECT_STREQ(release.title, spec.title.c_str());
    EXPECT_STREQ(release.missingFolderText, spec.missingFolderText.c_str());
    EXPECT_STREQ(release.noticeText, spec.noticeText.c_str());
    EXPECT_STREQ(release.noticeCaption, spec.noticeCaption.c_str());
    EXPECT_STREQ(release.forum, spec.forum.c_str());
    // The picture has no zero byte to end it, so its size is needed to compare it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(release.picture), release.pictureSize),
              picture);
    EXPECT_EQ(Payload(release.payloads[0]), archive);
    EXPECT_EQ(Payload(*release.gameExecutable), game);
  }
}

TEST(ReadRelease, ReadsEveryFileInTheOrderInstallationWritesThem) {
  ReleaseSpec spec = SecondGame();
  // Without an archive and a game executable the files alone are the payloads, and the three
  // contents below go to them in order.
  spec.archive.reset();
  spec.gameExecutable.reset();
  spec.files = {{"v", "version.dll", Removal::kDelete},
                {"t", "plugin\\textrender.tpm", Removal::kDelete},
                {"f", "fonts\\ttf\\old\\patchfont.ttf", Removal::kKeep}};
  // The second content is empty on purpose: a payload of no bytes is valid and keeps its place in
  // the order.
  const ByteVector section =
      ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("dll"), BytesOf(""), BytesOf("font")});
  Release release;
  ASSERT_TRUE(ReadRelease(section.data(), section.size(), &release));
  ASSERT_EQ(release.payloadCount, 3);
  EXPECT_EQ(release.gameExecutable, nullptr);
  EXPECT_STREQ(release.gameExecutableName, "Saltmere.exe");  // the editions' program, not carried
  const struct {
    const char* name;
    std::string bytes;
    bool goes;
  } expected[] = {{"version.dll", "dll", true},
                  {"plugin\\textrender.tpm", "", true},
                  {"fonts\\ttf\\old\\patchfont.ttf", "font", false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(release.payloads[i].fileName, expected[i].name);
    EXPECT_EQ(Payload(release.payloads[i]), expected[i].bytes);
    EXPECT_EQ(release.payloads[i].goesOnRemoval, expected[i].goes);
  }
}

// Two payloads NTFS takes for one file are refused; names it tells apart are taken.
TEST(ReadRelease, RefusesTwoPayloadsOfOneNameInNtfsLetterCase) {
  const struct {
    const char *first, *second;
    // Whether ReadRelease must accept the pair. NTFS compares names one UTF-16 unit at a time,
    // each turned to its capital, so Č and č are one name. A ligature is not spelled out as two
    // letters, so ﬀ and FF stay apart, and characters written as surrogate pairs are not folded.
    bool taken;
  } cases[] = {
      {"Č.txt", "č.txt", false}, {"plugin\ά.tpm", "PLUGIN\Ά.tpm", false},
      {"ǅ.dll", "ǆ.DLL", false}, {"ⅰ.txt", "Ⅰ.txt", false},
      {"ß.txt", "ẞ.txt", true},  {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},
      {"ﬀ.txt", "FF.txt", true}, {"Č.txt", "Ď.txt", true},
  };
  for (const auto& c : cases) {
    ReleaseSpec spec = SecondGame();
    // Leaves the two files as the only payloads, so a refusal can only come from their names.
    spec.archive.reset();
    spec.gameExecutable.reset();
    spec.files = {{"a", c.first, Removal::kDelete}, {"b", c.second, Removal::kDelete}};
    const ByteVector section =
        ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("one"), BytesOf("two")});
    Release release;
    EXPECT_EQ(ReadRelease(section.data(), section.size(), &release), c.taken)
        << c.first << " / " << c.second;
  }
}

// Covers steps up or in place, absolute and drive paths, empty levels, a forward slash, a stream,
// a control character and too many levels: four folders are refused here, while the test above
// takes three. "patch2.XP3" stays in the folder but is the archive's name in another letter case.
TEST(ReadRelease, RefusesANameThatLeadsOutOfTheGameFolder) {
  for (const char* name : {"..\\patch.xp3", "plugin\\..\\..\\x.dll", ".\\x.dll", "\\x.dll",
                           "C:\\x.dll", "C:x.dll", "plugin\\", "plugin\\\\x.dll", "a/b.dll",
                           "x.dll:stream", "a\\b\\c\\d\\e.dll", "x\x01.dll", "patch2.XP3"}) {
    ReleaseSpec spec = SecondGame();
    spec.files = {{"f", name, Removal::kDelete}};
    // The contents belong to the archive, the file under test and the game executable, in that
    // order.
    const ByteVector section =
        ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("a"), BytesOf("f"), BytesOf("g")});
    Release release;
    EXPECT_FALSE(ReadRelease(section.data(), section.size(), &release)) << name;
  }
}

// The program hands the forum's address to the shell as the section gives it, so it holds a
// damaged or hand-made section to the kit's rule: a thread's address is read, anything else is not.
TEST(ReadRelease, ReadsAForumAddressOnlyOfTheKitsForm) {
  // True only if the section is accepted and the address comes back unchanged. The order of the &&
  // matters: release.forum is looked at only once ReadRelease has succeeded. The section is local,
  // so the comparison has to happen in here.
  const auto reads = [](const std::string& forum) {
    ReleaseSpec spec = SecondGame();
    spec.forum = forum;
    const ByteVector section =
        ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("a"), BytesOf("g")});
    Release release;
    return ReadRelease(section.data(), section.size(), &release) &&
           release.forum == std::string(forum);
  };
  // A query, a port, a percent escape and a fragment are all part of the accepted form.
  for (const char* forum : {"https://bbs.example.org/forum.php?mod=viewthread&tid=123",
                            "http://example.org:8080/a%20b#x"})
    EXPECT_TRUE(reads(forum)) << forum;
  for (const char* forum :
       {"javascript:alert(1)", "file:///C:/Windows/System32/calc.exe", "https://example.org/a b",
        "https://example.org/\"&calc", "https://user@example.org", "https://example.org/%zz",
        "https://example.org:99999", "\\\\server\\share\\x.exe", "calc.exe"})
    EXPECT_FALSE(reads(forum)) << forum;
  EXPECT_TRUE(reads("https://example.org/" + std::string(480, 'a')));
  EXPECT_FALSE(reads("https://example.org/" + std::string(481, 'a')));
}

TEST(ReadRelease, ReadsTheOptionsOnlyWhereTheReleaseTurnsThemOn) {
  ReleaseSpec spec = SecondGame();
  // Giving an output name alone turns nothing on: the originals folder is still null until
  // keepOriginals is set.
  spec.output = "SaltmerePatch.exe";
  Release release;
  ByteVector section = ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("arc"), BytesOf("game")});
  ASSERT_TRUE(ReadRelease(section.data(), section.size(), &release));
  EXPECT_EQ(release.editions, nullptr);
  EXPECT_EQ(release.originalsFolder, nullptr);
  size_t at = 0;
  ReleaseEdition edition;
  // With no editions the first call already returns false, so a caller can loop without testing
  // for null.
  EXPECT_FALSE(NextEdition(release, &at, &edition));

  spec.editions = {{"Steam 版", {}}, {"盒装版", {}}};
  // A different fill for each edition shows below that every name comes with its own digest.
  spec.editions[0].sha256.fill(0x11);
  spec.editions[1].sha256.fill(0x22);
  spec.keepOriginals = true;
  section = ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("arc"), BytesOf("game")});
  ASSERT_TRUE(ReadRelease(section.data(), section.size(), &release));
  // Made from the output's name, with ".originals" in place of ".exe".
  EXPECT_STREQ(release.originalsFolder, "SaltmerePatch.originals");
  std::vector<std::string> names;
  // NextEdition moves `at` on to the following edition by itself, so the loop has no step of its
  // own. It has to start from 0.
  for (at = 0; NextEdition(release, &at, &edition);) {
    names.push_back(edition.name);
    // The name is pushed first, so the size is 1 for the first edition and 2 for the second. Byte
    // 31 is the last of a SHA-256, so a digest read short or from the wrong place would show here.
    EXPECT_EQ(edition.sha256[31], names.size() == 1 ? 0x11 : 0x22);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Steam 版", "盒装版"}));
  // SHA-256 of "arc" and of "game", which the options compare files with.
  ASSERT_NE(release.payloads[0].digest, nullptr);
  // Both pointers must be known to be set before their first bytes are read.
  ASSERT_NE(release.gameExecutable->digest, nullptr);
  EXPECT_EQ(release.payloads[0].digest[0], 0x40);
  EXPECT_EQ(release.gameExecutable->digest[0], 0x6c);

  // A name given outright takes the place of the one made from the output's name.
  spec.originalsFolder = "灯鱼汉化.originals";  // shared by every version of the patch
  section = ReleaseSectionBytes(spec, BytesOf("p"), {BytesOf("arc"), BytesOf("game")});
  ASSERT_TRUE(ReadRelease(section.data(), section.size(), &release));
  EXPECT_STREQ(release.originalsFolder, "灯鱼汉化.originals");
}

TEST(ReadRelease, RefusesADamagedSection) {
  // Row 0 of its payload table is the archive and row 1 the game executable, which the cases below
  // rely on.
  const ByteVector good =
      ReleaseSectionBytes(SecondGame(), BytesOf("pic"), {BytesOf("archive"), BytesOf("game")});
  // Writes the lowest byte first, as ReadLittleEndian32 reads it: 0xFFFFFFF0 becomes F0 FF FF FF.
  const auto put32 = [](ByteVector& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // Where an entry's own row lies in the section's table. The row starts with the offset of the
  // entry's data, and its size follows 4 bytes later, hence the "+ 4" in the cases that change a
  // size.
  const auto entryAt = [](ReleaseEntry entry) {
    return kReleaseTableOffset + entry * kReleaseEntryBytes;
  };
  // Follows the entry to its data: reads the offset kept in its row.
  const auto textAt = [&](const ByteVector& bytes, ReleaseEntry entry) {
    return ReadLittleEndian32(&bytes[entryAt(entry)]);
  };
  // Row `payload` of the payload table, and within it the flags (0), or the offset and size of
  // the name (4, 8), the record (12, 16) or the digest (20, 24).
  const auto rowAt = [&](const ByteVector& bytes, int payload, int field) {
    // Field 24 of payload 1, for example, is the size of the game executable's digest, at the
    // table's start + kPayloadEntryBytes + 24.
    return textAt(bytes, kPayloadTableEntry) + payload * kPayloadEntryBytes + field;
  };
  const struct {
    const char* what;
    // Changes a good section in one respect, so that the refusal can be put down to that. Offsets
    // are looked up in the section itself, so the cases hold if the layout moves.
    std::function<void(ByteVector&)> damage;
  } cases[] = {
      {"another magic", [](ByteVector& s) { s[0] = 'X'; }},
      {"more entries than the program knows",
       [&](ByteVector& s) { put32(s, 8, kReleaseEntryCount + 1); }},
      {"cut short inside the table", [](ByteVector& s) { s.resize(kReleaseHeadSize - 1); }},
      {"cut short inside the game executable", [](ByteVector& s) { s.pop_back(); }},
      {"an entry past the end",
       [&](ByteVector& s) { put32(s, entryAt(kPictureEntry), static_cast<uint32_t>(s.size())); }},
      {"an entry whose size wraps around",
       [&](ByteVector& s) { put32(s, entryAt(kPictureEntry) + 4, 0xFFFFFFF0u); }},
      {"a text without its zero byte",
       [&](ByteVector& s) { s[textAt(s, kTitleEntry) + SecondGame().title.size()] = 'x'; }},
      {"a zero byte inside a text", [&](ByteVector& s) { s[textAt(s, kMarkerEntry) + 2] = 0; }},
      {"an empty text", [&](ByteVector& s) { put32(s, entryAt(kForumEntry) + 4, 1); }},
      {"an edition cut short", [&](ByteVector& s) { put32(s, entryAt(kEditionsEntry) + 4, 20); }},
      {"a digest of the wrong size", [&](ByteVector& s) { put32(s, rowAt(s, 0, 24), 31); }},
      {"a payload without its digest", [&](ByteVector& s) { put32(s, rowAt(s, 1, 24), 0); }},
      {"a record whose count disagrees with its entry",
       [&](ByteVector& s) { put32(s, ReadLittleEndian32(&s[rowAt(s, 1, 12)]) + 4, 5); }},
      {"no payload at all", [&](ByteVector& s) { put32(s, entryAt(kPayloadTableEntry) + 4, 0); }},
      {"a table of part of a row",
       [&](ByteVector& s) { put32(s, entryAt(kPayloadTableEntry) + 4, kPayloadEntryBytes + 4); }},
      {"an unknown flag", [&](ByteVector& s) { put32(s, rowAt(s, 0, 0), 8); }},
      {"an archive that is not the first payload",
       [&](ByteVector& s) { put32(s, rowAt(s, 1, 0), kPayloadIsArchive | kPayloadGoesOnRemoval); }},
      {"an archive that stays on removal",
       [&](ByteVector& s) { put32(s, rowAt(s, 0, 0), kPayloadIsArchive); }},
      {"a game executable that is not the last payload",
       [&](ByteVector& s) { put32(s, rowAt(s, 0, 0), kPayloadIsGameExecutable); }},
      {"a game executable that goes on removal",
       [&](ByteVector& s) {
         // Each of these flags is valid by itself; it is the pair that must be refused, since the
         // game executable stays on removal.
         put32(s, rowAt(s, 1, 0), kPayloadIsGameExecutable | kPayloadGoesOnRemoval);
       }},
      {"two payloads of one name",
       [&](ByteVector& s) {
         // Points row 1 at the name of row 0, offset and size both, so the two names are the very
         // same bytes.
         put32(s, rowAt(s, 1, 4), ReadLittleEndian32(&s[rowAt(s, 0, 4)]));
         put32(s, rowAt(s, 1, 8), ReadLittleEndian32(&s[rowAt(s, 0, 8)]));
         // Without flags row 1 is an ordinary file, which leaves the shared name as the reason for
         // the refusal.
         put32(s, rowAt(s, 1, 0), 0);
       }},
  };
  Release release;
  // The undamaged section has to be accepted first; otherwise every refusal below would prove
  // nothing.
  ASSERT_TRUE(ReadRelease(good.data(), good.size(), &release));
  for (const auto& c : cases) {
    // A fresh copy for each case, so that the damages do not add up.
    ByteVector section = good;
    c.damage(section);
    EXPECT_FALSE(ReadRelease(section.data(), section.size(), &release)) << c.what;
  }
}

TEST(ProgramMain, TheGenericProgramSaysItIsNotAReleaseAndEnds) {
  ResetFake();
  // An empty release is what makes this the generic program.
  fake.release.clear();
  fake.files["extrans.dll"] = "";
  // The fake platform ends the process by throwing FakeProcessEnd, which lets the test see the
  // exit code. If ProgramMain returns instead, ADD_FAILURE reports it and the checks below still
  // run.
  try {
    ProgramMain();
    ADD_FAILURE() << "the program went on";
  } catch (const FakeProcessEnd& end) {
    // The cast gives -1 the unsigned type of the exit code, so both sides hold the same largest
    // value.
    EXPECT_EQ(end.exitCode, static_cast<unsigned long>(-1));
  }
  // Has to stop the test if there is no box, as boxes[0] is read next.
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].caption, "错误");
  EXPECT_NE(fake.boxes[0].text.find("通用程序"), std::string::npos);
  // The program must end before it opens its start window.
  EXPECT_EQ(fake.startWindow, nullptr);
}
}  // namespace
