// The release maker with many files: each is checked as its installed name says it is, and the
// release section carries every one whole, with its name, flags and digest, in installation order.
#include "release_maker.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "base/sha256.h"
#include "checks/pe_headers.h"
#include "format/byte_set_record.h"
#include "format/release_layout.h"
#include "xp3.h"

namespace {
namespace fs = std::filesystem;

// Builds small Windows programs, DLLs and data files once in a temporary folder, runs MakeRelease
// over variations of one base specification, and judges the outcome from outside. Make clears the
// output folder before each run, and CarriedFiles reads the payloads back out of the written
// executable, so a release is compared with its source files and not with what the maker reports.
// A refused run is judged by the one fault it returns. Tests that change a source halfway do so
// through the afterPiece hook, which ties them to the byte counts at which the maker calls it. The
// folder is shared by the suite, so those tests alter files of their own.
const fs::path kSourceFolder = (fs::u8path(TEST_DATA_DIR) / "../../..").lexically_normal();

// A failed read is recorded with EXPECT_TRUE, since gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller carries on with whatever bytes were read.
ByteVector BytesOf(const fs::path& path) {
  ByteVector bytes;
  std::string fault;
  EXPECT_TRUE(ReadFileBytes(path, kProgramFileLimit, &bytes, &fault)) << path << ": " << fault;
  return bytes;
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file can
// be read at once. Opening it truncates an existing file, which is how tests put a changed source
// back.
void WriteBytes(const fs::path& path, const ByteVector& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A payload as the release section carries it, read with the layout alone.
struct CarriedFile {
  std::string name;
  // Zero is a meaningful value here: a file that stays on removal and is not the game's executable
  // carries no flag.
  std::uint32_t flags = 0;
  // The digest is empty in a release that keeps no originals.
  ByteVector bytes, digest;
};

// Goes from the PE offset to the file header, then along the section table to .release, and from
// there through the payload table to each row. A release without that section fails the test and
// gives an empty list.
std::vector<CarriedFile> CarriedFiles(const fs::path& release) {
  const ByteVector image = BytesOf(release);
  const std::uint8_t* data = image.data();
  const std::uint32_t pe = ReadLittleEndian32(data + kPeOffsetField);
  const PeFileHeader header = ReadPeFileHeader(data + pe + kPeSignatureSize);
  // The section table follows the optional header, whose size is taken from the file header
  // because it is not the same for every image.
  const std::uint32_t table = pe + kOptionalHeaderAt + header.optionalHeaderSize;
  for (std::uint32_t i = 0; i < header.sectionCount; ++i) {
    const PeSection section = ReadPeSection(data + table + kSectionHeaderSize * i);
    if (section.name != ".release") continue;
    // The image is read as a file and not loaded, so the section is found by its raw offset.
    // Offsets inside the section are counted from this pointer.
    const std::uint8_t* at = data + section.rawOffset;
    EXPECT_EQ(ByteVector(at, at + sizeof kReleaseMagic),
              ByteVector(kReleaseMagic, kReleaseMagic + sizeof kReleaseMagic));
    // Follows an offset and size pair: the first four bytes say where the item starts within the
    // section, the next four how many bytes it has. A size of zero gives an empty vector, as for a
    // digest that was left out.
    const auto item = [at](std::size_t pair) {
      const std::uint8_t* start = at + ReadLittleEndian32(at + pair);
      return ByteVector(start, start + ReadLittleEndian32(at + pair + 4));
    };
    // The payload table is itself described by such a pair, at its own index in the release table.
    // Its size divided by the size of one row gives the number of payloads.
    const std::size_t rows = kReleaseTableOffset + kPayloadTableEntry * kReleaseEntryBytes;
    const std::size_t rowsAt = ReadLittleEndian32(at + rows);
    std::vector<CarriedFile> files;
    for (std::size_t row = 0; row < ReadLittleEndian32(at + rows + 4) / kPayloadEntryBytes; ++row) {
      // A row starts with four bytes of flags, followed by three pairs in a fixed order: name,
      // record, digest. Each further pair lies kReleaseEntryBytes after the one before.
      const std::size_t here = rowsAt + row * kPayloadEntryBytes;
      CarriedFile file;
      file.flags = ReadLittleEndian32(at + here);
      const ByteVector name = item(here + 4);
      // The name is stored with a closing zero byte, which is checked here and then left out so
      // that names compare as plain strings.
      EXPECT_EQ(name.back(), 0);
      file.name.assign(name.begin(), name.end() - 1);
      const ByteVector record = item(here + 4 + kReleaseEntryBytes);
      // The size in the record's own header must agree with the size in the row. Only then does
      // taking everything after the header, as the next step does, give exactly the payload.
      EXPECT_EQ(record.size(), BYTE_SET_RECORD_HEADER_SIZE + RecordSize(record.data()));
      file.bytes.assign(RecordBytes(record.data()), record.data() + record.size());
      file.digest = item(here + 4 + 2 * kReleaseEntryBytes);
      files.push_back(file);
    }
    return files;
  }
  ADD_FAILURE() << release << " has no release section";
  return {};
}

// Computes the expected SHA-256 from bytes the test holds, so that the digest in the release is
// compared with one the maker had no part in.
ByteVector DigestOf(const ByteVector& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  const Digest digest = hash.Finish();
  return ByteVector(digest.begin(), digest.end());
}

// The generic program, game executables and DLLs of both machines, an archive, a font and an
// empty file, made once for the suite.
class ReleaseMaker : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = (fs::temp_directory_path() / "release-maker-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    std::ofstream(dir_ / "app.manifest")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
    std::ofstream(dir_ / "resources.rc")
        << "#include <winresrc.h>\nLANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n"
           "1 RT_MANIFEST \"app.manifest\"\n";
    std::ofstream(dir_ / "program.c")
        << "#include <windows.h>\nint main(void) { return MessageBoxA(0, \"\", \"\", 0); }\n";
    std::ofstream(dir_ / "plugin.c") << "__declspec(dllexport) int V2Link(void* e) { return 0; }\n";
    const std::string in = "cd '" + dir_.string() + "' && ";
    for (const std::string& command : {
             in + "i686-w64-mingw32-windres resources.rc -O coff -o resources.res",
             in + "i686-w64-mingw32-gcc-win32 -s -mwindows program.c resources.res -o generic.exe",
             in + "i686-w64-mingw32-gcc-win32 -s -mwindows program.c -o game.exe",
             in + "x86_64-w64-mingw32-gcc-win32 -s -mwindows program.c -o game64.exe",
             in + "x86_64-w64-mingw32-gcc-win32 -s -mconsole program.c -o console64.exe",
             in + "i686-w64-mingw32-gcc-win32 -s -shared plugin.c -o plugin32.dll",
             in + "x86_64-w64-mingw32-gcc-win32 -s -shared plugin.c -o plugin64.dll",
         }) {
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const xp3::Bytes script = {'@', 'w', 'a', 'i', 't'};
    WriteBytes(dir_ / "patch.xp3", xp3::WriteArchive({{"first.ks", script}}));
    // Archives whose entries the engine never finds or runs through a patch.
    WriteBytes(dir_ / "folders.xp3", xp3::WriteArchive({{"first.ks", script},
                                                        {"scenario/a.ks", script},
                                                        {"scenario/b.ks", script},
                                                        {"system\\Config.tjs", script},
                                                        {"scenario/c.ks", script},
                                                        {"scenario/d.ks", script}}));
    WriteBytes(dir_ / "one-folder.xp3",
               xp3::WriteArchive({{"system/startup.tjs", script}, {"first.ks", script}}));
    WriteBytes(dir_ / "startup.xp3",
               xp3::WriteArchive({{"first.ks", script}, {"Startup.TJS", script}}));
    ByteVector font(3000);
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 37 + 5);
    WriteBytes(dir_ / "font.ttf", font);
    WriteBytes(dir_ / "empty.txt", {});
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // A complete specification with an archive and a game executable but no further files. It is
  // returned by value, so a test can change its copy without affecting another test.
  static ReleaseSpec Spec() {
    ReleaseSpec spec;
    spec.archive = dir_ / "patch.xp3";
    // The installed name differs from the source's name, patch.xp3, so a release that carried the
    // source's name would be noticed.
    spec.archiveName = "patch2.xp3";
    spec.gameExecutable = dir_ / "game.exe";
    spec.gameExecutableName = "Saltmere.exe";
    spec.marker = "saltmere_engine.dll";
    spec.title = "Saltmere";
    spec.missingFolderText = "Not the game's folder.";
    spec.noticeText = "Notice";
    spec.noticeCaption = "Caption";
    spec.forum = "https://lanternfish.example.net";
    spec.picture = kSourceFolder / "app/background.jpg";
    spec.icon = kSourceFolder / "app/program.ico";
    spec.version = {"Group", "Product", "Description", "Copyright", {1, 0, 0, 0}};
    spec.output = "Multi.exe";
    return spec;
  }

  // Without arguments beyond the specification, progress lines are dropped, the usual payload
  // limit holds and nothing is called between pieces.
  static ReleaseResult Make(const ReleaseSpec& spec, std::vector<std::string>* lines = nullptr,
                            std::uint64_t limit = kPayloadLimit,
                            decltype(ReleaseJob::afterPiece) afterPiece = nullptr) {
    ReleaseJob job;
    job.spec = spec;
    job.genericProgram = dir_ / "generic.exe";
    job.outputFolder = dir_ / "out";
    job.payloadLimit = limit;
    job.afterPiece = std::move(afterPiece);
    // What an earlier run wrote is removed first. Otherwise a check that a refused release left no
    // output could fail on an older file of the same name.
    fs::remove_all(job.outputFolder);
    return MakeRelease(job, [lines](const std::string& line) {
      // A null pointer is allowed and means that the caller does not look at the progress lines.
      if (lines) lines->push_back(line);
    });
  }

  // Set once by SetUpTestSuite and static because the suite's setup, its teardown and the static
  // helpers use it without a fixture object.
  static inline fs::path dir_;
};

// Each line is put on a row of its own, indented, for failure messages. One test also searches the
// joined text, so a wanted fragment may stand in any line.
std::string AllOf(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

TEST_F(ReleaseMaker, CarriesEveryFileWholeInInstallationOrder) {
  ReleaseSpec spec = Spec();
  spec.files = {{dir_ / "plugin32.dll", "plugin\\textrender.tpm", Removal::kDelete},
                {dir_ / "font.ttf", "fonts\\patchfont.ttf", Removal::kKeep},
                {dir_ / "empty.txt", "readme.txt", Removal::kDelete}};
  const struct {
    const char* name;
    fs::path source;
    std::uint32_t flags;
  } expected[] = {
      {"patch2.xp3", dir_ / "patch.xp3", kPayloadGoesOnRemoval | kPayloadIsArchive},
      {"plugin\\textrender.tpm", dir_ / "plugin32.dll", kPayloadGoesOnRemoval},
      {"fonts\\patchfont.ttf", dir_ / "font.ttf", 0},
      {"readme.txt", dir_ / "empty.txt", kPayloadGoesOnRemoval},
      {"Saltmere.exe", dir_ / "game.exe", kPayloadIsGameExecutable},
  };
  for (const bool keepOriginals : {false, true}) {
    SCOPED_TRACE(keepOriginals ? "keeping originals" : "keeping none");
    spec.keepOriginals = keepOriginals;
    std::vector<std::string> lines;
    const ReleaseResult result = Make(spec, &lines);
    ASSERT_TRUE(result.faults.empty()) << AllOf(result.faults);
    const std::vector<CarriedFile> carried = CarriedFiles(result.release);
    ASSERT_EQ(carried.size(), std::size(expected));
    for (std::size_t i = 0; i < carried.size(); ++i) {
      EXPECT_EQ(carried[i].name, expected[i].name) << i;
      EXPECT_EQ(carried[i].flags, expected[i].flags) << i;
      const ByteVector bytes = BytesOf(expected[i].source);
      EXPECT_EQ(carried[i].bytes, bytes) << i;
      // The digests that removal and the editions compare files with.
      EXPECT_EQ(carried[i].digest, DigestOf(bytes)) << i;
    }
    // One line per file checked, each naming its key.
    const std::string all = AllOf(lines);
    for (const std::string& line :
         {"archive " + (dir_ / "patch.xp3").string() + ": " +
              SizeText(fs::file_size(dir_ / "patch.xp3")) + ", 1 entries",
          std::string("files[1].source "),
          std::string(", a Windows DLL for i386 (32-bit), installed as plugin\\textrender.tpm"),
          std::string("files[2].source ") + (dir_ / "font.ttf").string() +
              ": 3,000 bytes, installed as fonts\\patchfont.ttf",
          std::string("files[3].source ") + (dir_ / "empty.txt").string() +
              ": 0 bytes, installed as readme.txt",
          "game_executable " + (dir_ / "game.exe").string() + ": "})
      EXPECT_NE(all.find(line), std::string::npos) << line << all;
  }
}

TEST_F(ReleaseMaker, MakesALoaderReleaseWithoutArchiveOrGameExecutable) {
  ReleaseSpec spec = Spec();
  // Both parts are optional. With them reset, the release carries just what is listed in files,
  // and patch.xp3 goes in as an ordinary file.
  spec.archive.reset();
  spec.gameExecutable.reset();
  // Without the game's program in the release, a DLL of either machine the engine runs as.
  spec.files = {{dir_ / "plugin64.dll", "version.dll", Removal::kDelete},
                {dir_ / "patch.xp3", "patch2.xp3", Removal::kDelete}};
  const ReleaseResult result = Make(spec);
  ASSERT_TRUE(result.faults.empty()) << AllOf(result.faults);
  const std::vector<CarriedFile> carried = CarriedFiles(result.release);
  ASSERT_EQ(carried.size(), 2u);
  EXPECT_EQ(carried[0].name, "version.dll");
  EXPECT_EQ(carried[0].bytes, BytesOf(dir_ / "plugin64.dll"));
  EXPECT_EQ(carried[1].name, "patch2.xp3");
  EXPECT_EQ(carried[1].bytes, BytesOf(dir_ / "patch.xp3"));
  // Equality, not a bit test: neither file may also be marked as the game's executable.
  for (const CarriedFile& file : carried) EXPECT_EQ(file.flags, kPayloadGoesOnRemoval);
}

// The archives the standard start-up script mounts, in order, and what it finds in them.
TEST_F(ReleaseMaker, WarnsOfArchivesTheGameWouldNotRead) {
  const std::string mountedOnly =
      "it mounts patch.xp3 and patch2.xp3, patch3.xp3, … beside the game's program only; the game "
      "reads this archive only where its own script mounts it, so check that it does, or ";
  const std::string patchNames = " (patch2.xp3, … where the game has patch archives of its own)";
  const std::string inTurn =
      " beside it too: the standard start-up script mounts patch2.xp3, patch3.xp3, … in turn and "
      "stops at the first number that is missing; the release does not carry ";
  const std::string orName =
      ", or the game never reads this archive; otherwise name it with the first number the game "
      "lacks (patch2.xp3 where it has none)";
  const std::string atRoot =
      "): the engine finds a patch archive's files by their bare names at its root only, so it "
      "never uses these unless a script of the game names their path; put them at the archive's "
      "root (xp3tool pack keeps the sub-folders of the folder it packs)";
  const fs::path plain = dir_ / "patch.xp3";
  const auto file = [](const fs::path& source, const std::string& name) {
    return PayloadFile{source, name, Removal::kDelete};
  };
  const struct {
    std::string what;
    std::optional<fs::path> archive;
    std::string archiveName;
    std::vector<PayloadFile> files;
    std::vector<std::string> warnings;
  } cases[] = {
      {"patch.xp3", plain, "patch.xp3", {}, {}},
      {"patch2.xp3", plain, "patch2.xp3", {}, {}},
      {"patch3.xp3 with patch2.xp3 in files",
       plain,
       "patch3.xp3",
       {file(plain, "patch2.xp3"), file(plain, "patch.xp3")},
       {}},
      {"patch4.xp3 with patch2.xp3 and patch3.xp3 in files, in another letter case",
       plain,
       "Patch4.XP3",
       {file(plain, "PATCH3.xp3"), file(plain, "patch2.Xp3")},
       {}},
      {"archives that are no patch archives, in files",
       plain,
       "patch2.xp3",
       {file(dir_ / "font.ttf", "patch3.ttf"), file(dir_ / "font.ttf", "data\\font.ttf")},
       {}},
      {"patch3.xp3 alone",
       plain,
       "PATCH3.XP3",
       {},
       {"archive_name: PATCH3.XP3 is read only where patch2.xp3 lies" + inTurn +
        "patch2.xp3, so the players' game folders must have it" + orName}},
      {"patch5.xp3 after patch3.xp3",
       plain,
       "patch5.xp3",
       {file(plain, "patch3.xp3")},
       {"archive_name: patch5.xp3 is read only where patch2.xp3 to patch4.xp3 lie" + inTurn +
            "patch2.xp3, patch4.xp3, so the players' game folders must have them" + orName,
        "files[1].name: patch3.xp3 is read only where patch2.xp3 lies" + inTurn +
            "patch2.xp3, so the players' game folders must have it" + orName}},
      {"patch4.xp3 with patch2.xp3 in files",
       std::nullopt,
       "",
       {file(plain, "patch2.xp3"), file(plain, "patch4.xp3")},
       {"files[2].name: patch4.xp3 is read only where patch2.xp3 and patch3.xp3 lie" + inTurn +
        "patch3.xp3, so the players' game folders must have it" + orName}},
      {"patch10.xp3, with patch3.xp3 beside it",
       plain,
       "patch10.xp3",
       {file(plain, "patch3.xp3"), file(plain, "patch2.xp3")},
       {"archive_name: patch10.xp3 is read only where patch2.xp3 to patch9.xp3 lie" + inTurn +
        "patch4.xp3, patch5.xp3, patch6.xp3 and 3 more, so the players' game folders must have "
        "them" +
        orName}},
      {"a number past any count",
       plain,
       "patch1000000000000000000000.xp3",
       {},
       {"archive_name: patch1000000000000000000000.xp3 is read only where patch2.xp3 to "
        "patch999999999999999999999.xp3 lie" +
        inTurn +
        "patch2.xp3, patch3.xp3, patch4.xp3 and more, so the players' game folders must have "
        "them" +
        orName}},
      {"names the start-up script does not write",
       plain,
       "patch02.xp3",
       {file(plain, "patch1.xp3"), file(plain, "patch0.xp3"), file(plain, "data2.xp3"),
        file(plain, "patch.xp3.xp3"), file(plain, "patch2.xp3")},
       {"archive_name: the standard start-up script never mounts patch02.xp3: " + mountedOnly +
            "name it patch.xp3" + patchNames,
        "files[1].name: the standard start-up script never mounts patch1.xp3: " + mountedOnly +
            "name it patch.xp3" + patchNames,
        "files[2].name: the standard start-up script never mounts patch0.xp3: " + mountedOnly +
            "name it patch.xp3" + patchNames,
        "files[3].name: the standard start-up script never mounts data2.xp3: " + mountedOnly +
            "name it patch.xp3" + patchNames,
        "files[4].name: the standard start-up script never mounts patch.xp3.xp3: " + mountedOnly +
            "name it patch.xp3" + patchNames}},
      {"an archive in a folder",
       plain,
       "patch.xp3",
       {file(plain, "data\\patch2.xp3")},
       {"files[1].name: the standard start-up script never mounts an archive in a folder "
        "(data\\patch2.xp3): " +
        mountedOnly + "install it beside the game's program as patch.xp3" + patchNames}},
      {"entries in folders",
       dir_ / "folders.xp3",
       "patch.xp3",
       {},
       {"archive: 5 of 6 entries lie in folders (\"scenario/a.ks\", \"scenario/b.ks\", "
        "\"system\\Config.tjs\" and 2 more" +
        atRoot}},
      {"one entry in a folder, a startup.tjs",
       dir_ / "one-folder.xp3",
       "patch.xp3",
       {},
       {"archive: 1 of 2 entries lies in a folder (\"system/startup.tjs\"" + atRoot}},
      {"a startup.tjs at the root, in files too",
       dir_ / "startup.xp3",
       "patch2.xp3",
       {file(dir_ / "startup.xp3", "patch3.xp3"), file(dir_ / "folders.xp3", "data\\a.xp3")},
       {"files[2].name: the standard start-up script never mounts an archive in a folder "
        "(data\\a.xp3): " +
            mountedOnly + "install it beside the game's program as patch.xp3" + patchNames,
        "archive: holds \"Startup.TJS\" at its root, which the engine never runs from a patch "
        "archive: it runs startup.tjs before any patch archive is mounted; leave it out, and put "
        "what it does in a script the patch replaces that the game runs later",
        "files[1].source: holds \"Startup.TJS\" at its root, which the engine never runs from a "
        "patch archive: it runs startup.tjs before any patch archive is mounted; leave it out, "
        "and put what it does in a script the patch replaces that the game runs later",
        "files[2].source: 5 of 6 entries lie in folders (\"scenario/a.ks\", \"scenario/b.ks\", "
        "\"system\\Config.tjs\" and 2 more" +
            atRoot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseSpec spec = Spec();
    spec.archive = c.archive;
    spec.archiveName = c.archiveName;
    spec.files = c.files;
    const ReleaseResult result = Make(spec);
    // A warning never stops the release.
    ASSERT_TRUE(result.faults.empty()) << AllOf(result.faults);
    EXPECT_TRUE(fs::is_regular_file(result.release));
    EXPECT_EQ(result.warnings, c.warnings) << AllOf(result.warnings);
  }
}

// Warnings are told with the faults, where a fault stops the release.
TEST_F(ReleaseMaker, WarnsBesideFaults) {
  ReleaseSpec spec = Spec();
  spec.archiveName = "data.xp3";
  spec.files = {{dir_ / "font.ttf", "version.dll", Removal::kDelete},
                {dir_ / "startup.xp3", "patch2.xp3", Removal::kDelete}};
  const ReleaseResult result = Make(spec);
  ASSERT_EQ(result.faults.size(), 1u) << AllOf(result.faults);
  EXPECT_EQ(result.faults[0].rfind("files[1].source: ", 0), 0u) << result.faults[0];
  EXPECT_TRUE(result.release.empty());
  ASSERT_EQ(result.warnings.size(), 2u) << AllOf(result.warnings);
  EXPECT_EQ(result.warnings[0].rfind("archive_name: the standard start-up script never mounts "
                                     "data.xp3: ",
                                     0),
            0u);
  EXPECT_EQ(result.warnings[1].rfind("files[2].source: holds \"Startup.TJS\" at its root", 0), 0u);
}

TEST_F(ReleaseMaker, RefusesAFileThatIsNotWhatItsNameSays) {
  const struct {
    std::string what;
    std::vector<PayloadFile> files;
    bool withGameExecutable;
    std::string fault;  // how the one fault starts
  } cases[] = {
      {"a 64-bit plugin for a 32-bit game",
       {{dir_ / "plugin64.dll", "plugin\\a.tpm", Removal::kDelete}},
       true,
       "files[1].source: a Windows DLL for x86-64 (64-bit), but the game executable is for i386 "
       "(32-bit), whose process cannot load it; a file named .dll or .tpm must be a Windows DLL "
       "for i386 (32-bit), the game executable's machine"},
      {"a program as a DLL",
       {{dir_ / "font.ttf", "f.ttf", Removal::kKeep},
        {dir_ / "game.exe", "version.dll", Removal::kDelete}},
       false,
       "files[2].source: a program, not a DLL"},
      {"a font as a DLL",
       {{dir_ / "font.ttf", "plugin\\font.dll", Removal::kDelete}},
       true,
       "files[1].source: not a Windows program: no MZ header"},
      {"a DLL as a program",
       {{dir_ / "plugin32.dll", "tool.exe", Removal::kDelete}},
       true,
       "files[1].source: a DLL, not a program; a file named .exe must be a Windows GUI program"},
      {"a font as an archive",
       {{dir_ / "font.ttf", "patch3.xp3", Removal::kDelete}},
       true,
       "files[1].source: "},
  };
  for (const auto& c : cases) {
    ReleaseSpec spec = Spec();
    spec.files = c.files;
    if (!c.withGameExecutable) spec.gameExecutable.reset();
    const ReleaseResult result = Make(spec);
    ASSERT_EQ(result.faults.size(), 1u) << c.what << AllOf(result.faults);
    EXPECT_EQ(result.faults[0].rfind(c.fault, 0), 0u) << c.what << ": " << result.faults[0];
    EXPECT_FALSE(fs::exists(dir_ / "out" / spec.output)) << c.what;
  }
}

TEST_F(ReleaseMaker, HoldsDllsToTheGameExecutablesMachine) {
  const fs::path game32 = dir_ / "game.exe", game64 = dir_ / "game64.exe";
  const fs::path dll32 = dir_ / "plugin32.dll", dll64 = dir_ / "plugin64.dll";
  const std::string game32Fault =
      "a Windows DLL for x86-64 (64-bit), but the game executable is for i386 (32-bit), whose "
      "process cannot load it; a file named .dll or .tpm must be a Windows DLL for i386 (32-bit), "
      "the game executable's machine";
  const std::string game64Fault =
      "a Windows DLL for i386 (32-bit), but the game executable is for x86-64 (64-bit), whose "
      "process cannot load it; a file named .dll or .tpm must be a Windows DLL for x86-64 "
      "(64-bit), the game executable's machine";
  const struct {
    std::string what;
    std::optional<fs::path> game;
    std::vector<fs::path> dlls;
    std::vector<std::string> faults;
    std::string gameLine;  // how the game executable's line goes on after its path
  } cases[] = {
      {"a 64-bit game with a 64-bit plugin", game64, {dll64}, {}, "a 64-bit Windows program"},
      {"a 32-bit game with a 32-bit plugin", game32, {dll32}, {}, "a 32-bit Windows program"},
      {"a 64-bit game with a 32-bit plugin",
       game64,
       {dll64, dll32},
       {"files[2].source: " + game64Fault},
       ""},
      {"a 32-bit game with a 64-bit plugin",
       game32,
       {dll32, dll64},
       {"files[2].source: " + game32Fault},
       ""},
      {"no game executable, plugins of both machines", std::nullopt, {dll32, dll64}, {}, ""},
      // Its machine unknown, the DLLs are held to neither: one fault, the program's.
      {"a console program as the game executable",
       dir_ / "console64.exe",
       {dll32, dll64},
       {"game_executable: a console program, not a GUI one"},
       ""},
  };
  for (const auto& c : cases) {
    ReleaseSpec spec = Spec();
    spec.gameExecutable = c.game;
    spec.files.clear();
    for (std::size_t i = 0; i < c.dlls.size(); ++i)
      spec.files.push_back({c.dlls[i], "plugin\\p" + std::to_string(i) + ".tpm", Removal::kDelete});
    std::vector<std::string> lines;
    const ReleaseResult result = Make(spec, &lines);
    ASSERT_EQ(result.faults.size(), c.faults.size()) << c.what << AllOf(result.faults);
    for (std::size_t i = 0; i < c.faults.size(); ++i)
      EXPECT_EQ(result.faults[i].rfind(c.faults[i], 0), 0u) << c.what << ": " << result.faults[i];
    if (!c.faults.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / "out" / spec.output)) << c.what;
      continue;
    }
    const std::vector<CarriedFile> carried = CarriedFiles(result.release);
    std::size_t dlls = 0;
    for (const CarriedFile& file : carried) dlls += file.name.rfind("plugin\\", 0) == 0;
    EXPECT_EQ(dlls, c.dlls.size()) << c.what;
    const std::string all = AllOf(lines);
    for (std::size_t i = 0; i < c.dlls.size(); ++i) {
      const std::string line = "files[" + std::to_string(i + 1) + "].source " + c.dlls[i].string() +
                               ": " + SizeText(fs::file_size(c.dlls[i])) + ", a Windows DLL for " +
                               (c.dlls[i] == dll64 ? "x86-64 (64-bit)" : "i386 (32-bit)") +
                               ", installed as plugin\\p" + std::to_string(i) + ".tpm";
      EXPECT_NE(all.find(line), std::string::npos) << c.what << ": " << line << all;
    }
    if (!c.gameLine.empty()) {
      const std::string line = "game_executable " + c.game->string() + ": " +
                               SizeText(fs::file_size(*c.game)) + ", " + c.gameLine;
      EXPECT_NE(all.find(line), std::string::npos) << c.what << ": " << line << all;
    }
  }
}

// Files of several pieces, for changes between one piece's read and the next: bytes that do not
// compress, so that an archive of them is as large.
ByteVector Pattern(std::size_t size, std::uint32_t seed) {
  ByteVector bytes(size);
  // The arithmetic wraps modulo 2^32. The state must not become zero, because the shifts below
  // would then give zero for ever; the seeds 1 to 5 used in these tests do not lead there.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  return bytes;
}

// The file, `change`d once the pass over payload `key` has read `after` bytes.
std::function<void(const std::string&, std::uint64_t)> ChangeWhileRead(
    std::string key, std::uint64_t after, std::function<void()> change) {
  // Key, count and action are copied into the returned function, which outlives this call. An
  // action that refers to a test's locals needs them to live until Make returns.
  return [=](const std::string& read, std::uint64_t at) {
    // The count must match exactly, so the action runs only if the maker reports this very number
    // of bytes. Passes over other payloads go by unchanged.
    if (read == key && at == after) change();
  };
}

void Overwrite(const fs::path& path, std::uint64_t at, const ByteVector& bytes) {
  // Opening for both input and output keeps the existing contents, where output alone would
  // truncate them. A write that ends within the file leaves its size as it was.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A source changed while the release reads it, where the change is not the bytes checked, is
// refused naming its key, and no release is made.
TEST_F(ReleaseMaker, RefusesASourceThatChangesWhileItIsRead) {
  // 1 MiB, or 1,048,576 bytes. The maker must report this count for the changes to take place, so
  // a different piece size there would need a different value here.
  constexpr std::uint64_t kPiece = 1 << 20;
  const fs::path archive = dir_ / "big.xp3";
  const fs::path dll = dir_ / "padded.dll";
  // The index stands uncompressed behind the entries, so a position 20 bytes before the end falls
  // inside it. The byte at 3 MiB belongs to the data of music.ogg. Both are still unread when the
  // change comes after the first piece.
  const ByteVector archiveBytes =
      xp3::WriteArchive({{"music.ogg", Pattern(3 * kPiece, 1)}, {"voice.ogg", Pattern(kPiece, 2)}},
                        {xp3::Header::kPlain, xp3::IndexEncoding::kRaw});
  // A DLL with bytes after its sections, which the check reads only the headers of.
  ByteVector dllBytes = BytesOf(dir_ / "plugin32.dll");
  const ByteVector tail = Pattern(2 * kPiece, 3);
  dllBytes.insert(dllBytes.end(), tail.begin(), tail.end());
  const std::uint64_t archiveSize = archiveBytes.size();
  // All changes are triggered by the archive's first piece. The archive is read before the files,
  // so at that moment the DLL has been checked but not yet copied, which is how its two cases get
  // between check and copy.
  const struct {
    std::string what;
    std::function<void(const std::string&, std::uint64_t)> change;
    std::string fault;
  } cases[] = {
      {"the archive grows",
       ChangeWhileRead("archive", kPiece,
                       [&] { std::ofstream(archive, std::ios::binary | std::ios::app) << "more"; }),
       "archive: changed while it was read: it holds more than the " + SizeText(archiveSize) +
           " checked"},
      {"the archive is cut short",
       ChangeWhileRead("archive", kPiece, [&] { fs::resize_file(archive, 2 * kPiece); }),
       "archive: cannot read byte " + std::to_string(2 * kPiece) +
           ": the file was cut short or cannot be read"},
      {"the archive's index changes after it was read",
       ChangeWhileRead("archive", kPiece,
                       [&] {
                         Overwrite(archive, archiveSize - 20, {'X', 'Y'});
                       }),
       "archive: its bytes at byte "},
      {"an entry's bytes change after the index was read",
       ChangeWhileRead("archive", kPiece,
                       [&] {
                         Overwrite(archive, 3 * kPiece, {0, 0, 0});
                       }),
       "archive: entry \"music.ogg\": segment 1 does not inflate"},
      {"a DLL's headers change after its check",
       ChangeWhileRead("archive", kPiece, [&] { Overwrite(dll, 2, {0xEE}); }),
       "files[1].source: its bytes at byte 0 "},
      {"a DLL grows before it is read",
       ChangeWhileRead("archive", kPiece,
                       [&] { std::ofstream(dll, std::ios::binary | std::ios::app) << "x"; }),
       "files[1].source: changed while it was read: " + SizeText(dllBytes.size()) +
           " when checked, " + SizeText(dllBytes.size() + 1) + " now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both sources are written anew for each case, because the case before left one of them
    // longer, shorter or altered.
    WriteBytes(archive, archiveBytes);
    WriteBytes(dll, dllBytes);
    ReleaseSpec spec = Spec();
    spec.archive = archive;
    spec.files = {{dll, "plugin\\textrender.tpm", Removal::kDelete}};
    const ReleaseResult result = Make(spec, nullptr, kPayloadLimit, c.change);
    ASSERT_EQ(result.faults.size(), 1u) << AllOf(result.faults);
    EXPECT_EQ(result.faults[0].rfind(c.fault, 0), 0u) << result.faults[0];
    EXPECT_FALSE(fs::exists(dir_ / "out" / spec.output));
    // Not even a partly written file may remain. The folder itself must exist, since is_empty
    // throws for a path that does not.
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
  // Untouched, the same files make a release.
  WriteBytes(archive, archiveBytes);
  // This run uses the same sources and no hook, which shows that the refusals above come from the
  // changes and not from the files themselves.
  WriteBytes(dll, dllBytes);
  ReleaseSpec spec = Spec();
  spec.archive = archive;
  spec.files = {{dll, "plugin\\textrender.tpm", Removal::kDelete}};
  EXPECT_TRUE(Make(spec).faults.empty());
}

// A file of any bytes has nothing checked that a change could break: what the release carries is
// what was read, and its digest is of exactly those bytes, even when the file changed meanwhile.
TEST_F(ReleaseMaker, TakesTheDigestOfTheBytesItCopies) {
  constexpr std::uint64_t kPiece = 1 << 20;
  const fs::path font = dir_ / "big.ttf";
  // Three pieces. After the first is read, the third, from 2 MiB to 3 MiB, is overwritten with
  // other bytes of the same length, so the size gives no sign of the change.
  const ByteVector before = Pattern(3 * kPiece, 4);
  const ByteVector later = Pattern(kPiece, 5);
  WriteBytes(font, before);
  ReleaseSpec spec = Spec();
  spec.keepOriginals = true;
  spec.files = {{font, "fonts\\patchfont.ttf", Removal::kKeep}};
  const ReleaseResult result =
      Make(spec, nullptr, kPayloadLimit,
           ChangeWhileRead("files[1].source", kPiece, [&] { Overwrite(font, 2 * kPiece, later); }));
  ASSERT_TRUE(result.faults.empty()) << AllOf(result.faults);
  // The release should hold the first two pieces as they were and the third as it was when its
  // turn came.
  ByteVector copied(before.begin(), before.begin() + 2 * kPiece);
  copied.insert(copied.end(), later.begin(), later.end());
  const std::vector<CarriedFile> carried = CarriedFiles(result.release);
  // The archive, the font and the game's executable, which puts the font at index 1.
  ASSERT_EQ(carried.size(), 3u);
  EXPECT_TRUE(carried[1].bytes == copied);
  EXPECT_EQ(carried[1].digest, DigestOf(copied));
  // A digest taken in a pass before the change would equal this one, and would then not describe
  // the bytes in the release.
  EXPECT_NE(carried[1].digest, DigestOf(before));
}

TEST_F(ReleaseMaker, HoldsThePayloadLimitOverAllFilesTogether) {
  ReleaseSpec spec = Spec();
  spec.files = {{dir_ / "font.ttf", "fonts\\patchfont.ttf", Removal::kKeep}};
  // The limit counts the payloads' own bytes: archive, game executable and the one extra file.
  // Names, picture and icon are not part of the sum.
  std::uint64_t total = 0;
  for (const char* name : {"patch.xp3", "game.exe", "font.ttf"})
    total += fs::file_size(dir_ / name);
  // One byte less than the total is refused and the exact total is accepted, so the limit itself
  // is still allowed.
  ReleaseResult result = Make(spec, nullptr, total - 1);
  ASSERT_EQ(result.faults.size(), 1u) << AllOf(result.faults);
  EXPECT_EQ(result.faults[0], "archive, files, game_executable: together " + SizeText(total) +
                                  ", more than the " + SizeText(total - 1) +
                                  " the 32-bit program can carry (a larger one may no longer "
                                  "start)");
  result = Make(spec, nullptr, total);
  EXPECT_TRUE(result.faults.empty()) << AllOf(result.faults);
}

TEST_F(ReleaseMaker, RecordsTheFilesAndWhatIsAbsent) {
  ReleaseSpec spec = Spec();
  spec.archive.reset();
  spec.files = {{dir_ / "font.ttf", "fonts\\patchfont.ttf", Removal::kKeep},
                {dir_ / "plugin32.dll", "version.dll", Removal::kDelete}};
  spec.keepOriginals = true;
  spec.originalsFolder = "Saltmere.originals";
  // RecordOf needs only the specification. No release is made here, and the result must parse as
  // JSON.
  const nlohmann::json record = nlohmann::json::parse(RecordOf(spec));
  // An absent archive is recorded as null under its key. A record without the key would make at
  // throw.
  EXPECT_TRUE(record.at("archive").is_null());
  EXPECT_EQ(record.at("game_executable"), (dir_ / "game.exe").string());
  EXPECT_EQ(record.at("originals_folder"), "Saltmere.originals");
  // In the raw strings the two backslashes reach the JSON parser, which reads them as one, so the
  // name compares as fonts, one backslash, patchfont.ttf. The order of the files must be kept too.
  EXPECT_EQ(record.at("files"),
            nlohmann::json::parse(R"([{"source": ")" + (dir_ / "font.ttf").string() +
                                  R"(", "name": "fonts\\patchfont.ttf", "removal": "keep"},
                                      {"source": ")" +
                                  (dir_ / "plugin32.dll").string() +
                                  R"(", "name": "version.dll", "removal": "delete"}])"));
  spec.gameExecutable.reset();
  // The folder's name is still set in the specification, but without kept originals its key must
  // be left out altogether, unlike the null used for an absent file.
  spec.keepOriginals = false;
  const nlohmann::json without = nlohmann::json::parse(RecordOf(spec));
  EXPECT_TRUE(without.at("game_executable").is_null());
  EXPECT_FALSE(without.contains("originals_folder"));
}
}  // namespace
