// The check of a .dll or .tpm a release installs: a DLL of the game's machine (either where that
// is unknown) passes, anything else is refused with what it is instead.
#include "checks/windows_dll_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/file_bytes.h"
#include "checks/pe_headers.h"

namespace {
namespace fs = std::filesystem;

// Real DLLs and a program from the mingw-w64 compilers the project builds with.
class WindowsDllCheck : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = (fs::temp_directory_path() / "windows-dll-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    std::ofstream(dir_ / "plugin.c") << "__declspec(dllexport) int V2Link(void* e) { return 0; }\n"
                                        "int main(void) { return 0; }\n";
    const struct {
      const char *name, *compiler, *option;
    } files[] = {
        {"plugin32.dll", "i686-w64-mingw32-gcc-win32", "-shared"},
        {"plugin64.dll", "x86_64-w64-mingw32-gcc-win32", "-shared"},
        {"program32.exe", "i686-w64-mingw32-gcc-win32", "-mwindows"},
        {"program64.exe", "x86_64-w64-mingw32-gcc-win32", "-mwindows"},
    };
    for (const auto& file : files) {
      const std::string command = std::string(file.compiler) + " -s " + file.option + " '" +
                                  (dir_ / "plugin.c").string() + "' -o '" +
                                  (dir_ / file.name).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string fault;
    ASSERT_TRUE(ReadFileBytes(dir_ / "plugin32.dll", kProgramFileLimit, &dll32_, &fault)) << fault;
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path Write(const std::string& name, const ByteVector& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when its path is returned. Empty bytes give a file of length zero.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return dir_ / name;
  }

  // The DLL (the 32-bit one unless told) with the 16-bit `value` at `at` bytes past its PE
  // header's start.
  static fs::path Changed(const std::string& name, std::size_t at, std::uint16_t value,
                          const fs::path& from = {}) {
    ByteVector bytes = dll32_;
    std::string fault;
    if (!from.empty()) {
      EXPECT_TRUE(ReadFileBytes(from, kProgramFileLimit, &bytes, &fault)) << fault;
    }
    const std::size_t pe = bytes[0x3C] | bytes[0x3D] << 8 | bytes[0x3E] << 16 | bytes[0x3F] << 24;
    bytes[pe + at] = value & 0xFF;
    bytes[pe + at + 1] = value >> 8;
    return Write(name, bytes);
  }

  static inline fs::path dir_;
  static inline ByteVector dll32_;
};

const std::uint16_t kI386 = kMachineI386, kAmd64 = kMachineAmd64, kEither = kGameMachineUnknown;

TEST_F(WindowsDllCheck, PassesADllOfTheGamesMachine) {
  const struct {
    const char* dll;
    std::uint16_t gameMachine, machine;
  } cases[] = {
      {"plugin32.dll", kI386, kMachineI386},
      {"plugin64.dll", kAmd64, kMachineAmd64},
      // No game executable carried: either machine the engine runs as.
      {"plugin32.dll", kEither, kMachineI386},
      {"plugin64.dll", kEither, kMachineAmd64},
  };
  for (const auto& c : cases) {
    std::uint16_t machine = 0;
    EXPECT_EQ(CheckWindowsDll(dir_ / c.dll, c.gameMachine, &machine), "") << c.dll;
    EXPECT_EQ(machine, c.machine) << c.dll;
  }
}

TEST_F(WindowsDllCheck, SaysWhatTheFileIsInstead) {
  const ByteVector& dll = dll32_;
  const ByteVector half(dll.begin(), dll.begin() + dll.size() / 2);
  const struct {
    std::string what;
    fs::path path;
    std::uint16_t gameMachine;
    std::string expected;
  } cases[] = {
      {"a 64-bit DLL for a 32-bit game", dir_ / "plugin64.dll", kI386,
       "a Windows DLL for x86-64 (64-bit), but the game executable is for i386 (32-bit), whose "
       "process cannot load it; a file named .dll or .tpm must be a Windows DLL for i386 (32-bit), "
       "the game executable's machine"},
      {"a 32-bit DLL for a 64-bit game", dir_ / "plugin32.dll", kAmd64,
       "a Windows DLL for i386 (32-bit), but the game executable is for x86-64 (64-bit), whose "
       "process cannot load it; a file named .dll or .tpm must be a Windows DLL for x86-64 "
       "(64-bit), the game executable's machine"},
      {"a program", dir_ / "program32.exe", kI386,
       "a program, not a DLL; a file named .dll or .tpm must be a Windows DLL for i386 (32-bit), "
       "the game executable's machine"},
      {"a 64-bit program", dir_ / "program64.exe", kAmd64,
       "a program, not a DLL; a file named .dll or .tpm must be a Windows DLL for x86-64 (64-bit), "
       "the game executable's machine"},
      {"an ARM64 DLL", Changed("arm.dll", 4, 0xAA64), kEither,
       "a PE image for machine 0xaa64; a file named .dll or .tpm must be a Windows DLL for i386 "
       "(32-bit) or x86-64 (64-bit)"},
      {"an ARM64 DLL for a 64-bit game", Changed("arm64.dll", 4, 0xAA64, dir_ / "plugin64.dll"),
       kAmd64,
       "a PE image for machine 0xaa64; a file named .dll or .tpm must be a Windows DLL for x86-64 "
       "(64-bit), the game executable's machine"},
      {"a PE32+ header on an i386 DLL", Changed("plus.dll", 24, 0x20B), kI386,
       "a PE image for i386 (32-bit) whose optional header has the magic 0x20b"},
      {"a PE32 header on an x86-64 DLL", Changed("pe32.dll", 24, 0x10B, dir_ / "plugin64.dll"),
       kEither, "a PE image for x86-64 (64-bit) whose optional header has the magic 0x10b"},
      {"a 64-bit object file", Changed("object64.dll", 22, 0x2020, dir_ / "plugin64.dll"), kAmd64,
       "not marked executable (an object file or an unfinished link)"},
      {"a 64-bit DLL without sections", Changed("bare64.dll", 6, 0, dir_ / "plugin64.dll"), kAmd64,
       "a PE image without sections"},
      {"an object file", Changed("object.dll", 22, 0x2100), kI386,
       "not marked executable (an object file or an unfinished link)"},
      {"cut inside its sections", Write("half.dll", half), kI386,
       "cut off: its sections need " + std::to_string(dll.size()) + " bytes"},
      {"no sections", Changed("bare.dll", 6, 0), kI386, "a PE image without sections"},
      {"a text", Write("notes.dll", {'h', 'i', '\n'}), kI386, "not a Windows program: a text file"},
      {"an empty file", Write("empty.dll", {}), kI386, "an empty file"},
      {"a missing file", dir_ / "absent.dll", kI386, "cannot be read: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::uint16_t machine = 0;
    const std::string fault = CheckWindowsDll(c.path, c.gameMachine, &machine);
    EXPECT_EQ(fault.rfind(c.expected, 0), 0u) << c.what << ": " << fault;
    EXPECT_EQ(fault.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(machine, 0) << c.what;
  }
}
}  // namespace
