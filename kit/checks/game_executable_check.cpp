#include "checks/game_executable_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/file_bytes.h"
#include "checks/pe_headers.h"
#include "format/little_endian.h"
#include "input_file.h"

namespace {
constexpr std::uint16_t kMachineI386 = 0x14C;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;
constexpr std::uint16_t kSubsystemGui = 2;
constexpr const char* kRequirement =
    "; the game executable must be a 32-bit Windows GUI program (PE32, i386, not a DLL)";

const std::pair<std::uint16_t, const char*> kOtherMachines[] = {
    {0x8664, "a 64-bit program (x86-64)"},
    {0xAA64, "a 64-bit ARM program"},
    {0x01C0, "an ARM program"},
    {0x01C4, "an ARM program"},
    {0x0200, "an Itanium program"},
};
const std::pair<std::uint16_t, const char*> kOtherSubsystems[] = {
    {1, "a driver (native subsystem), not a program"},
    {3, "a console program, not a GUI one"},
    {9, "a Windows CE program"},
    {10, "an EFI application"},
    {11, "an EFI driver"},
    {12, "an EFI driver"},
    {13, "an EFI ROM image"},
    {14, "an Xbox program"},
    {16, "a boot application"},
};
// Files a group could pick up by mistake, known by their first bytes.
const std::pair<std::string, const char*> kOtherFiles[] = {
    {std::string("XP3\r\n \n\x1a\x8bg\x01", 11), "an XP3 archive"},
    {"\x7f"
     "ELF",
     "a Linux program (ELF)"},
    {"PK\x03\x04", "a ZIP archive"},
    {"Rar!\x1a\x07", "a RAR archive"},
    {"7z\xbc\xaf\x27\x1c", "a 7-Zip archive"},
    {"\xcf\xfa\xed\xfe", "a macOS program (Mach-O)"},
};

// Random access to the file: each read gives the bytes that exist, fewer at its end.
class File {
 public:
  explicit File(const std::filesystem::path& path) : file_(path) {}
  bool open() const { return file_.IsOpen(); }
  const std::string& fault() const { return file_.Fault(); }
  std::uint64_t size() const { return file_.Size(); }

  ByteVector Read(std::uint64_t offset, size_t count) {
    ByteVector bytes(count);
    bytes.resize(file_.ReadAt(offset, bytes.data(), count));
    return bytes;
  }

 private:
  InputFile file_;
};

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF, and no character cut off
// at the end.
bool IsUtf8(const ByteVector& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const std::uint8_t lead = bytes[i];
    size_t follow = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (lead < 0x80) {
      follow = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + follow >= bytes.size()) return false;
    for (size_t k = 1; k <= follow; ++k) {
      const std::uint8_t next = bytes[i + k];
      if (k == 1 ? next < low || next > high : next < 0x80 || next > 0xBF) return false;
    }
    i += follow + 1;
  }
  return true;
}

std::string NotAProgram(const ByteVector& head) {
  for (const auto& [signature, what] : kOtherFiles) {
    if (head.size() >= signature.size() &&
        std::memcmp(head.data(), signature.data(), signature.size()) == 0) {
      return what;
    }
  }
  bool looksLikeText = std::memchr(head.data(), 0, head.size()) == nullptr;
  // The head may end inside a character; GBK and other legacy texts end up here too.
  if (looksLikeText && !IsUtf8(head)) {
    for (size_t i = 0; i < head.size() && i < 512; ++i) looksLikeText &= head[i] >= 0x09;
  }
  return looksLikeText ? "a text file" : "no MZ header";
}

std::string Describe(File& file, std::uint64_t size) {
  if (size == 0) return "an empty file";
  const ByteVector head = file.Read(0, 4096);
  if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') {
    return "not a Windows program: " + NotAProgram(head);
  }
  if (head.size() < kDosHeaderSize) {
    return "cut off inside its DOS header (" + std::to_string(head.size()) + " bytes)";
  }
  const std::uint64_t pe = ReadLittleEndian32(&head[kPeOffsetField]);
  const ByteVector signature = file.Read(pe, 4);
  const auto startsWith = [&](const char* two) {
    return signature.size() >= 2 && signature[0] == two[0] && signature[1] == two[1];
  };
  if (startsWith("NE")) return "a 16-bit Windows program (NE), not a 32-bit one";
  if (startsWith("LE") || startsWith("LX")) {
    return std::string("a DOS extender or OS/2 program (") + char(signature[0]) +
           char(signature[1]) + "), not a Windows one";
  }
  if (signature != ByteVector{'P', 'E', 0, 0}) {
    return "a DOS program, not a Windows one (no PE header)";
  }
  if (size < pe + kOptionalHeaderAt) return "cut off inside its PE header";
  const ByteVector headerBytes = file.Read(pe + kPeSignatureSize, kFileHeaderSize);
  if (headerBytes.size() < kFileHeaderSize) return "cut off inside its PE header";
  const PeFileHeader header = ReadPeFileHeader(headerBytes.data());
  const std::uint16_t machine = header.machine;
  const std::uint32_t sections = header.sectionCount;
  const std::uint32_t optionalSize = header.optionalHeaderSize;
  const std::uint16_t characteristics = header.characteristics;
  if (machine != kMachineI386) {
    for (const auto& [other, what] : kOtherMachines) {
      if (machine == other) return what;
    }
    char what[64];
    std::snprintf(what, sizeof what, "a program for machine 0x%04x, not i386", machine);
    return what;
  }
  const std::uint64_t optional = pe + kOptionalHeaderAt;
  if (optionalSize < kOptionalFieldsSize || size < optional + kOptionalFieldsSize)
    return "cut off inside its optional header";
  const ByteVector optionalBytes = file.Read(optional, kOptionalFieldsSize);
  if (optionalBytes.size() < kOptionalFieldsSize) return "cut off inside its optional header";
  const PeOptionalFields optionalHeader = ReadPeOptionalFields(optionalBytes.data());
  const std::uint16_t magic = optionalHeader.magic;
  if (magic != kPe32Magic) {
    char what[64];
    std::snprintf(what, sizeof what, "not a PE32 image (optional header magic 0x%x)", magic);
    return what;
  }
  if (characteristics & kDll) return "a DLL, not a program";
  if (!(characteristics & kExecutableImage)) {
    return "not marked executable (an object file or an unfinished link)";
  }
  const std::uint16_t subsystem = optionalHeader.subsystem;
  if (subsystem != kSubsystemGui) {
    for (const auto& [other, what] : kOtherSubsystems) {
      if (subsystem == other) return what;
    }
    return "a program for subsystem " + std::to_string(subsystem) + ", not GUI";
  }
  const std::uint64_t table = optional + optionalSize;
  const ByteVector entries = file.Read(table, kSectionHeaderSize * sections);
  if (entries.size() < kSectionHeaderSize * sections) return "cut off inside its section table";
  if (sections == 0) return "a PE image without sections, so with nothing for Windows to load";
  // Each section's size and place in the file, and whether the entry point lies in it.
  const std::uint32_t entryPoint = optionalHeader.entryPoint;
  std::uint64_t needed = 0;
  bool entryInside = false;
  for (size_t i = 0; i < sections; ++i) {
    const PeSection section = ReadPeSection(&entries[kSectionHeaderSize * i]);
    const std::uint32_t virtualSize = section.virtualSize;
    const std::uint32_t address = section.virtualAddress;
    const std::uint32_t rawSize = section.rawSize;
    needed = std::max<std::uint64_t>(needed, std::uint64_t{rawSize} + section.rawOffset);
    // Windows maps a section's virtual size, or its raw size where that is 0.
    const std::uint64_t mapped = virtualSize != 0 ? virtualSize : rawSize;
    entryInside |= entryPoint >= address && entryPoint - address < mapped;
  }
  if (needed > size) {
    return "cut off: its sections need " + std::to_string(needed) + " bytes, the file has " +
           std::to_string(size);
  }
  if (!entryInside) {
    char what[96];
    std::snprintf(what, sizeof what,
                  "a PE image whose entry point 0x%x lies in none of its sections",
                  static_cast<unsigned>(entryPoint));
    return what;
  }
  return "";
}
}  // namespace

std::string CheckGameExecutable(const std::filesystem::path& path) {
  File file(path);
  if (!file.open()) return "cannot be read: " + file.fault();
  const std::string what = Describe(file, file.size());
  return what.empty() ? what : what + kRequirement;
}
