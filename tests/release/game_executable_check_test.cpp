#include "checks/game_executable_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/file_bytes.h"

namespace {
namespace fs = std::filesystem;

const char kRequirement[] =
    "; the game executable must be a Windows GUI program (PE32 for i386 or PE32+ for x86-64, not "
    "a DLL)";

// Real programs from the mingw-w64 compilers the project builds with, made once for the suite.
class GameExecutableCheck : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = (fs::temp_directory_path() / "game-executable-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    std::ofstream(dir_ / "game.c")
        << "#include <windows.h>\nint main(void) { return MessageBoxA(0, \"\", \"\", 0); }\n";
    const struct {
      const char *name, *compiler, *option;
    } programs[] = {
        {"gui32.exe", "i686-w64-mingw32-gcc-win32", "-mwindows"},
        {"console32.exe", "i686-w64-mingw32-gcc-win32", "-mconsole"},
        {"gui64.exe", "x86_64-w64-mingw32-gcc-win32", "-mwindows"},
        {"console64.exe", "x86_64-w64-mingw32-gcc-win32", "-mconsole"},
        {"dll32.dll", "i686-w64-mingw32-gcc-win32", "-shared"},
        {"dll64.dll", "x86_64-w64-mingw32-gcc-win32", "-shared"},
    };
    for (const auto& program : programs) {
      const std::string command = std::string(program.compiler) + " -s " + program.option + " '" +
                                  (dir_ / "game.c").string() + "' -o '" +
                                  (dir_ / program.name).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string fault;
    ASSERT_TRUE(ReadFileBytes(dir_ / "gui32.exe", kProgramFileLimit, &gui32_, &fault)) << fault;
    ASSERT_TRUE(ReadFileBytes(dir_ / "gui64.exe", kProgramFileLimit, &gui64_, &fault)) << fault;
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path Write(const std::string& name, const ByteVector& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return dir_ / name;
  }

  // The DOS header stores the offset of the PE header at 0x3C as four little-endian bytes: 80 00
  // 00 00 gives 0x80, or 128. The bytes must reach at least to 0x3F.
  static std::uint32_t PeOffset(const ByteVector& bytes) {
    return bytes[0x3C] | bytes[0x3D] << 8 | bytes[0x3E] << 16 | bytes[0x3F] << 24;
  }

  // The GUI program (the 32-bit one unless told) with `value` written little-endian, `size` bytes,
  // where `at` says.
  static fs::path Changed(const std::string& name, std::function<size_t(const ByteVector&)> at,
                          std::uint32_t value, size_t size, const ByteVector& from = gui32_) {
    ByteVector bytes = from;
    const size_t offset = at(bytes);
    for (size_t i = 0; i < size; ++i) bytes[offset + i] = value >> 8 * i & 0xFF;
    return Write(name, bytes);
  }

  static ByteVector Text(const std::string& text) { return ByteVector(text.begin(), text.end()); }

  static ByteVector Padded(ByteVector bytes) {
    bytes.resize(bytes.size() + 100000);
    return bytes;
  }

  static inline fs::path dir_;
  static inline ByteVector gui32_, gui64_;
};

TEST_F(GameExecutableCheck, PassesGuiProgramsOfEitherMachine) {
  const auto firstSectionRawSize = [](const ByteVector& d) {
    return PeOffset(d) + 24 + (d[PeOffset(d) + 20] | d[PeOffset(d) + 21] << 8) + 16;
  };
  const struct {
    fs::path program;
    std::uint16_t machine;
  } cases[] = {
      {dir_ / "gui32.exe", 0x14C},
      // As the stand-in game is padded to size.
      {Write("padded.exe", Padded(gui32_)), 0x14C},
      // A packed program (UPX) has a section with no bytes in the file.
      {Changed("packed.exe", firstSectionRawSize, 0, 4), 0x14C},
      // KiriKiri Z's 64-bit builds.
      {dir_ / "gui64.exe", 0x8664},
      {Write("padded64.exe", Padded(gui64_)), 0x8664},
      {Changed("packed64.exe", firstSectionRawSize, 0, 4, gui64_), 0x8664},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckGameExecutable(c.program), "") << c.program;
    std::uint16_t machine = 0;
    EXPECT_EQ(CheckGuiProgram(c.program, "the game executable", &machine), "") << c.program;
    EXPECT_EQ(machine, c.machine) << c.program;
  }
}

TEST_F(GameExecutableCheck, SaysWhatTheFileIsInstead) {
  const ByteVector& gui32 = gui32_;
  const auto pe = [](const ByteVector& d) { return PeOffset(d); };
  const auto peField = [](size_t at) {
    return [at](const ByteVector& d) { return PeOffset(d) + at; };
  };
  ByteVector longText(4095, 'x');
  longText.insert(longText.end(), {0xE6, 0xB8, 0xB8});  // a character across the 4096th byte
  const ByteVector half(gui32.begin(), gui32.begin() + gui32.size() / 2);
  // The headers alone, their section table emptied.
  ByteVector headersOnly(gui32.begin(),
                         gui32.begin() + PeOffset(gui32) + 24 +
                             (gui32[PeOffset(gui32) + 20] | gui32[PeOffset(gui32) + 21] << 8));
  headersOnly[PeOffset(gui32) + 6] = headersOnly[PeOffset(gui32) + 7] = 0;
  const struct {
    std::string what;
    fs::path path;
    std::string expected;
  } cases[] = {
      {"DLL", dir_ / "dll32.dll", "a DLL, not a program"},
      {"64-bit DLL", dir_ / "dll64.dll", "a DLL, not a program"},
      {"console program", dir_ / "console32.exe", "a console program, not a GUI one"},
      {"64-bit console program", dir_ / "console64.exe", "a console program, not a GUI one"},
      {"empty file", Write("empty", {}), "an empty file"},
      {"GBK text", Write("notes.txt", Text("\xd3\xce\xcf\xb7\xb3\xcc\xd0\xf2\xd4\xda\xd5\xe2\r\n")),
       "not a Windows program: a text file"},
      {"UTF-8 text cut inside a character", Write("long.txt", longText),
       "not a Windows program: a text file"},
      {"UTF-8 text with a control character", Write("bell.txt", Text("ring \x07 \xe6\xb8\xb8")),
       "not a Windows program: a text file"},
      {"archive", Write("patch.xp3", Text(std::string("XP3\r\n \n\x1a\x8bg\x01", 11) + "data")),
       "not a Windows program: an XP3 archive"},
      {"Linux program",
       Write("game", Text("\x7f"
                          "ELF\x01\x01\x01")),
       "not a Windows program: a Linux program (ELF)"},
      {"binary with NULs", Write("blob", ByteVector(1024, 0)),
       "not a Windows program: no MZ header"},
      {"binary with control bytes", Write("blob2", Text("\x01\x02\x03\xff\xfe")),
       "not a Windows program: no MZ header"},
      {"cut inside the DOS header",
       Write("cut1.exe", ByteVector(gui32.begin(), gui32.begin() + 0x30)),
       "cut off inside its DOS header (48 bytes)"},
      {"cut inside the PE header",
       Write("cut2.exe", ByteVector(gui32.begin(), gui32.begin() + PeOffset(gui32) + 10)),
       "cut off inside its PE header"},
      {"cut inside the sections", Write("cut3.exe", half),
       "cut off: its sections need " + std::to_string(gui32.size()) + " bytes, the file has " +
           std::to_string(half.size())},
      {"DOS program", Changed("dos.exe", pe, 'X' | 'X' << 8, 2),
       "a DOS program, not a Windows one (no PE header)"},
      {"16-bit program", Changed("win16.exe", pe, 'N' | 'E' << 8, 2),
       "a 16-bit Windows program (NE), not a 32-bit one"},
      {"OS/2 program", Changed("os2.exe", pe, 'L' | 'X' << 8, 2),
       "a DOS extender or OS/2 program (LX), not a Windows one"},
      {"ARM64 program", Changed("arm.exe", peField(4), 0xAA64, 2, gui64_), "a 64-bit ARM program"},
      {"Itanium program", Changed("ia64.exe", peField(4), 0x0200, 2, gui64_), "an Itanium program"},
      {"unknown machine", Changed("odd.exe", peField(4), 0x1234, 2),
       "a program for machine 0x1234, not i386 or x86-64"},
      {"PE32+ header on an i386 program", Changed("plus.exe", peField(24), 0x20B, 2),
       "not a PE32 image (optional header magic 0x20b)"},
      {"PE32 header on an x86-64 program", Changed("pe32.exe", peField(24), 0x10B, 2, gui64_),
       "an x86-64 program, but not a PE32+ image (optional header magic 0x10b)"},
      {"64-bit unlinked image", Changed("obj64.exe", peField(22), 0x0020, 2, gui64_),
       "not marked executable (an object file or an unfinished link)"},
      {"64-bit EFI application", Changed("efi64.exe", peField(24 + 68), 10, 2, gui64_),
       "an EFI application"},
      {"64-bit program without sections", Changed("bare64.exe", peField(6), 0, 2, gui64_),
       "a PE image without sections, so with nothing for Windows to load"},
      {"64-bit program with its entry point past every section",
       Changed("entry64.exe", peField(24 + 16), 0x7FFFFFF0, 4, gui64_),
       "a PE image whose entry point 0x7ffffff0 lies in none of its sections"},
      {"unlinked image", Changed("obj.exe", peField(22), 0x0100, 2),
       "not marked executable (an object file or an unfinished link)"},
      {"EFI application", Changed("efi.exe", peField(24 + 68), 10, 2), "an EFI application"},
      {"section table past the end", Changed("table.exe", peField(6), 0xFFFF, 2),
       "cut off inside its section table"},
      {"no sections", Changed("bare.exe", peField(6), 0, 2),
       "a PE image without sections, so with nothing for Windows to load"},
      {"headers alone", Write("headers.exe", headersOnly),
       "a PE image without sections, so with nothing for Windows to load"},
      {"entry point past every section", Changed("entry.exe", peField(24 + 16), 0x7FFFFFF0, 4),
       "a PE image whose entry point 0x7ffffff0 lies in none of its sections"},
      {"entry point before every section", Changed("entry0.exe", peField(24 + 16), 0x10, 4),
       "a PE image whose entry point 0x10 lies in none of its sections"},
      {"missing file", dir_ / "absent.exe", "cannot be read: No such file or directory"},
      {"folder", dir_, "cannot be read: is a folder, not a file"},
  };
  for (const auto& c : cases) {
    const std::string fault = CheckGameExecutable(c.path);
    EXPECT_EQ(fault.rfind(c.expected, 0), 0u) << c.what << ": " << fault;
    EXPECT_EQ(fault.find('\n'), std::string::npos) << c.what << ": " << fault;
    if (c.expected.rfind("cannot be read", 0) != 0) {
      EXPECT_EQ(fault, c.expected + kRequirement) << c.what;
    }
  }
}
}  // namespace
