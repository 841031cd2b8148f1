// The release maker with many files: each is checked as its installed name says it is, and the
// release section carries every one whole, with its name, flags and digest, in installation order.
#include "release_maker.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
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

const fs::path kSourceFolder = (fs::u8path(TEST_DATA_DIR) / "../../..").lexically_normal();

ByteVector BytesOf(const fs::path& path) {
  ByteVector bytes;
  std::string fault;
  EXPECT_TRUE(ReadFileBytes(path, kProgramFileLimit, &bytes, &fault)) << path << ": " << fault;
  return bytes;
}

void WriteBytes(const fs::path& path, const ByteVector& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A payload as the release section carries it, read with the layout alone.
struct CarriedFile {
  std::string name;
  std::uint32_t flags = 0;
  ByteVector bytes, digest;
};

std::vector<CarriedFile> CarriedFiles(const fs::path& release) {
  const ByteVector image = BytesOf(release);
  const std::uint8_t* data = image.data();
  const std::uint32_t pe = ReadLittleEndian32(data + kPeOffsetField);
  const PeFileHeader header = ReadPeFileHeader(data + pe + kPeSignatureSize);
  const std::uint32_t table = pe + kOptionalHeaderAt + header.optionalHeaderSize;
  for (std::uint32_t i = 0; i < header.sectionCount; ++i) {
    const PeSection section = ReadPeSection(data + table + kSectionHeaderSize * i);
    if (section.name != ".release") continue;
    const std::uint8_t* at = data + section.rawOffset;
    EXPECT_EQ(ByteVector(at, at + sizeof kReleaseMagic),
              ByteVector(kReleaseMagic, kReleaseMagic + sizeof kReleaseMagic));
    const auto item = [at](std::size_t pair) {
      const std::uint8_t* start = at + ReadLittleEndian32(at + pair);
      return ByteVector(start, start + ReadLittleEndian32(at + pair + 4));
    };
    const std::size_t rows = kReleaseTableOffset + kPayloadTableEntry * kReleaseEntryBytes;
    const std::size_t rowsAt = ReadLittleEndian32(at + rows);
    std::vector<CarriedFile> files;
    for (std::size_t row = 0; row < ReadLittleEndian32(at + rows + 4) / kPayloadEntryBytes; ++row) {
      const std::size_t here = rowsAt + row * kPayloadEntryBytes;
      CarriedFile file;
      file.flags = ReadLittleEndian32(at + here);
      const ByteVector name = item(here + 4);
      EXPECT_EQ(name.back(), 0);
      file.name.assign(name.begin(), name.end() - 1);
      const ByteVector record = item(here + 4 + kReleaseEntryBytes);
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

ByteVector DigestOf(const ByteVector& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  const Digest digest = hash.Finish();
  return ByteVector(digest.begin(), digest.end());
}

// The generic program, a game executable, DLLs of both machines, an archive, a font and an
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
             in + "i686-w64-mingw32-gcc-win32 -s -shared plugin.c -o plugin32.dll",
             in + "x86_64-w64-mingw32-gcc-win32 -s -shared plugin.c -o plugin64.dll",
         }) {
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const xp3::Bytes script = {'@', 'w', 'a', 'i', 't'};
    WriteBytes(dir_ / "patch.xp3", xp3::WriteArchive({{"first.ks", script}}));
    ByteVector font(3000);
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 37 + 5);
    WriteBytes(dir_ / "font.ttf", font);
    WriteBytes(dir_ / "empty.txt", {});
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static ReleaseSpec Spec() {
    ReleaseSpec spec;
    spec.archive = dir_ / "patch.xp3";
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

  static ReleaseResult Make(const ReleaseSpec& spec, std::vector<std::string>* lines = nullptr,
                            std::uint64_t limit = kPayloadLimit) {
    ReleaseJob job;
    job.spec = spec;
    job.genericProgram = dir_ / "generic.exe";
    job.outputFolder = dir_ / "out";
    job.payloadLimit = limit;
    fs::remove_all(job.outputFolder);
    return MakeRelease(job, [lines](const std::string& line) {
      if (lines) lines->push_back(line);
    });
  }

  static inline fs::path dir_;
};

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
      {"patch2.xp3", dir_ / "patch.xp3", kPayloadGoesOnRemoval},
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
      // The digests that removal and the editions compare with, only where they are on.
      EXPECT_EQ(carried[i].digest, keepOriginals ? DigestOf(bytes) : ByteVector()) << i;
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
  for (const CarriedFile& file : carried) EXPECT_EQ(file.flags, kPayloadGoesOnRemoval);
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
       "files[1].source: a PE image for x86-64 (64-bit); a file named .dll or .tpm must be a "
       "Windows DLL for i386 (32-bit)"},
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
       "files[1].source: a DLL, not a program; a file named .exe must be a 32-bit Windows GUI "
       "program"},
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

TEST_F(ReleaseMaker, HoldsThePayloadLimitOverAllFilesTogether) {
  ReleaseSpec spec = Spec();
  spec.files = {{dir_ / "font.ttf", "fonts\\patchfont.ttf", Removal::kKeep}};
  std::uint64_t total = 0;
  for (const char* name : {"patch.xp3", "game.exe", "font.ttf"})
    total += fs::file_size(dir_ / name);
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
  const nlohmann::json record = nlohmann::json::parse(RecordOf(spec));
  EXPECT_TRUE(record.at("archive").is_null());
  EXPECT_EQ(record.at("game_executable"), (dir_ / "game.exe").string());
  EXPECT_EQ(record.at("originals_folder"), "Saltmere.originals");
  EXPECT_EQ(record.at("files"),
            nlohmann::json::parse(R"([{"source": ")" + (dir_ / "font.ttf").string() +
                                  R"(", "name": "fonts\\patchfont.ttf", "removal": "keep"},
                                      {"source": ")" +
                                  (dir_ / "plugin32.dll").string() +
                                  R"(", "name": "version.dll", "removal": "delete"}])"));
  spec.gameExecutable.reset();
  spec.keepOriginals = false;
  const nlohmann::json without = nlohmann::json::parse(RecordOf(spec));
  EXPECT_TRUE(without.at("game_executable").is_null());
  EXPECT_FALSE(without.contains("originals_folder"));
}
}  // namespace
