// The generic program's reader: a program the linker made is read, and a damaged one is refused
// with what is wrong, whatever its offsets and sizes add up to.
#include "image/pe_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

// The fixture writes this text to app.manifest and the tests expect it back from
// generic.manifest() byte for byte, so one edit here changes both sides.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";

// Reads a little-endian number of up to 4 bytes by starting at its highest byte: 0x0B 0x02 with
// size 2 gives 0x020B. The at() call throws when an offset lies past the end.
std::uint32_t Get(const ByteVector& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size; i-- > 0;) value = value << 8 | bytes.at(at + i);
  return value;
}

// Counterpart of Get: stores the low byte first and leaves the bytes beyond size as they were.
void Put(ByteVector& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> 8 * i);
}

// A program as the generic program is linked: its manifest the only resource, then relocations.
class GenericProgramRead : public testing::Test {
 protected:
  // Runs once for the suite, so the tests share program_ and have to damage copies of it. It needs
  // the MinGW-w64 tools on the path.
  static void SetUpTestSuite() {
    // mkdtemp replaces the X's inside the string itself, so the folder's name can be read from it
    // only after the call.
    std::string folder = (fs::temp_directory_path() / "generic-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path dir = folder;
    // The unnamed stream is closed at the end of the statement, so the tools below find the whole
    // file.
    std::ofstream(dir / "app.manifest") << kManifest;
    std::ofstream(dir / "resources.rc")
        << "#include <winresrc.h>\nLANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n"
           "1 RT_MANIFEST \"app.manifest\"\n";
    std::ofstream(dir / "program.c")
        << "#include <windows.h>\nint main(void) { return MessageBoxA(0, \"\", \"\", 0); }\n";
    const std::string in = "cd '" + dir.string() + "' && ";
    // Each command gets a shell of its own and so its own cd; the order matters because the second
    // links the first one's resources.res.
    for (const std::string& command :
         {in + "i686-w64-mingw32-windres resources.rc -O coff -o resources.res",
          in + "i686-w64-mingw32-gcc-win32 -s -mwindows program.c resources.res -o program.exe"}) {
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::ifstream file(dir / "program.exe", std::ios::binary);
    program_.assign(std::istreambuf_iterator<char>(file), {});
    fs::remove_all(dir);
  }

  // With the PE header at 0x80, the optional header starts 4 signature and 20 file header bytes
  // later, at 0x98; if it is 0xE0 bytes long, section header 0 lies at 0x178 and header 1 at
  // 0x1A0.
  static std::size_t PeAt(const ByteVector& bytes) { return Get(bytes, 0x3C, 4); }
  static std::size_t OptionalAt(const ByteVector& bytes) { return PeAt(bytes) + 24; }
  static std::size_t SectionCount(const ByteVector& bytes) {
    return Get(bytes, PeAt(bytes) + 6, 2);
  }
  static std::size_t SectionAt(const ByteVector& bytes, std::size_t index) {
    return OptionalAt(bytes) + Get(bytes, PeAt(bytes) + 20, 2) + 40 * index;
  }

  static inline ByteVector program_;
};

TEST_F(GenericProgramRead, ReadsWhatTheLinkerMakesAndWritesTheReleaseHeaders) {
  GenericProgram generic;
  std::string fault;
  ASSERT_TRUE(generic.Read(program_, &fault)) << fault;
  EXPECT_EQ(generic.manifest(), kManifest);
  const ByteVector start = generic.ReleaseStart(ByteVector(100, 7), 5000);
  EXPECT_EQ(Get(start, PeAt(start) + 6, 2), SectionCount(program_) + 1);
}

TEST_F(GenericProgramRead, RefusesADamagedProgramWithWhatIsWrong) {
  const ByteVector& sound = program_;
  // The lambdas below capture these offsets by value, so they keep pointing into the sound layout
  // while a copy is being damaged.
  const std::size_t optional = OptionalAt(sound), count = SectionCount(sound);
  const std::size_t first = SectionAt(sound, 0), relocations = SectionAt(sound, count - 1);
  const std::size_t resources = SectionAt(sound, count - 2);
  // Several values are chosen to look harmless in 32 bits: 0x20000006 directories of 8 bytes each
  // come to 0x100000030 bytes, which wraps to 0x30, the size of just 6.
  const struct {
    const char* what;
    std::function<void(ByteVector&)> damage;
    std::string fault;
  } cases[] = {
      {"PE header offset that wraps around", [](ByteVector& p) { Put(p, 0x3C, 0xFFFFFFF0u, 4); },
       "is not a Windows program (no PE header)"},
      {"PE header offset at the end", [](ByteVector& p) { Put(p, 0x3C, p.size() - 4, 4); },
       "is not a Windows program (no PE header)"},
      {"PE32+ magic in an optional header of PE32's size",
       [=](ByteVector& p) {
         // A size of 100 holds the 96 fixed bytes of a PE32 optional header but not the 112 of a
         // PE32+ one.
         Put(p, optional, 0x20B, 2);
         Put(p, PeAt(p) + 20, 100, 2);
       },
       "has a truncated optional header"},
      {"directory count whose size wraps around",
       [=](ByteVector& p) { Put(p, optional + 92, 0x20000006, 4); },
       "has too few data directories"},
      {"file alignment of 2 GiB",
       [=](ByteVector& p) {
         // The section alignment is raised along with the file alignment, so that the two still
         // agree and their size is what is wrong.
         Put(p, optional + 32, 0x80000000u, 4);
         Put(p, optional + 36, 0x80000000u, 4);
       },
       "has unusable alignments"},
      {"file alignment not a power of two", [=](ByteVector& p) { Put(p, optional + 36, 0x300, 4); },
       "has unusable alignments"},
      {"section whose end wraps around to the next one's start",
       [=](ByteVector& p) {
         // In 32 bits the first section ends 512 bytes before it starts, where the second now
         // starts, still ending where it did.
         const std::uint32_t offset = Get(p, first + 20, 4);
         const std::uint32_t nextEnd = Get(p, first + 40 + 20, 4) + Get(p, first + 40 + 16, 4);
         // A section at 0x400 then ends at 0x100000200, which is 0x200 in 32 bits.
         Put(p, first + 16, 0xFFFFFE00u, 4);
         Put(p, first + 40 + 20, offset - 0x200, 4);
         Put(p, first + 40 + 16, nextEnd - (offset - 0x200), 4);
       },
       "has sections that run past the end of the file"},
      {"relocations whose bytes are not in the file",
       [=](ByteVector& p) { Put(p, relocations + 8, Get(p, relocations + 16, 4) + 1, 4); },
       "has relocations not all in the file"},
      {"manifest size that wraps around",
       [=](ByteVector& p) {
         // The resource section holds the type, name and language directories, then the entry.
         const std::size_t raw = Get(p, resources + 20, 4);
         for (std::size_t at = raw; at + 16 <= raw + Get(p, resources + 16, 4); at += 4) {
           // Finds the data entry by its address field, which points right behind the 16-byte
           // entry: at 0x48 in a section loaded at 0x5000 it holds 0x5058.
           if (Get(p, at, 4) == Get(p, resources + 12, 4) + (at - raw) + 16) {
             Put(p, at + 4, 0xFFFFFFF0u, 4);
             return;
           }
         }
         // FAIL leaves just this lambda; the unchanged copy then stops the test at ASSERT_NE
         // below.
         FAIL() << "no manifest data entry";
       },
       "has a damaged manifest"},
  };
  for (const auto& c : cases) {
    ByteVector damaged = sound;
    c.damage(damaged);
    ASSERT_NE(damaged, sound) << c.what;
    GenericProgram generic;
    std::string fault;
    EXPECT_FALSE(generic.Read(damaged, &fault)) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
  }
}

// Bytes written as zeros and filled in later (a payload's digest) give the checksum of the file as
// it ends up, wherever they lie and however the file was fed.
TEST(PeCheckSum, TakesBytesFilledInLaterAsIfFedInPlace) {
  // An odd size leaves half a 16-bit word at the end.
  ByteVector file(1001);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 131 + 7);
  PeCheckSum whole;
  whole.Update(file.data(), file.size());
  const std::uint32_t expected = whole.Finish(file.size());
  // Offset 1 makes the four bytes straddle 16-bit words, and 997 puts them at the very end.
  for (const std::size_t at : {0u, 1u, 500u, 997u}) {
    // Odd pieces split words between two Update calls.
    for (const std::size_t piece : {1u, 2u, 333u}) {
      ByteVector zeroed = file;
      std::fill(zeroed.begin() + at, zeroed.begin() + at + 4, 0);
      PeCheckSum sum;
      for (std::size_t from = 0; from < zeroed.size(); from += piece)
        sum.Update(zeroed.data() + from, std::min(piece, zeroed.size() - from));
      sum.Patch(at, file.data() + at, 4);
      EXPECT_EQ(sum.Finish(file.size()), expected) << "at " << at << ", pieces of " << piece;
    }
  }
}
}  // namespace
