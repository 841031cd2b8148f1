/*
 * Reads the headers of a PE file in three steps that must run in order: ReadFileHeader finds where
 * the PE header is, and ReadOptionalFields and ReadSections work from that position and the file
 * header's values. Each keeps what it parsed in the object and returns "" or a phrase saying what
 * is wrong. The bytes all come through Read, which may deliver fewer than asked, so lengths are
 * checked before anything is parsed.
 */
#include "checks/pe_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/little_endian.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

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

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF, and no character cut off
// at the end.
bool IsUtf8(const Bytes& bytes) {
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
      // After 0xE0 a byte below 0xA0 would spell a value that fits in two bytes; after 0xED one
      // above 0x9F would spell a surrogate.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      // Likewise, 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at most 0x8F to stay within
      // U+10FFFF.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // Stray continuation bytes end here, as do 0xC0 and 0xC1, which could only start overlong
      // forms, and 0xF5 and above.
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

std::string NotAProgram(const Bytes& head) {
  for (const auto& [signature, what] : kOtherFiles) {
    if (head.size() >= signature.size() &&
        std::memcmp(head.data(), signature.data(), signature.size()) == 0) {
      return what;
    }
  }
  // A single zero byte in the head rules text out.
  bool looksLikeText = std::memchr(head.data(), 0, head.size()) == nullptr;
  // The head may end inside a character; GBK and other legacy texts end up here too.
  if (looksLikeText && !IsUtf8(head)) {
    // Text that is not UTF-8 still counts as text unless one of its first 512 bytes is a control
    // code below 0x09.
    for (size_t i = 0; i < head.size() && i < 512; ++i) looksLikeText &= head[i] >= 0x09;
  }
  return looksLikeText ? "a text file" : "no MZ header";
}
}  // namespace

Bytes PeFile::Read(std::uint64_t offset, std::size_t count) {
  Bytes bytes(count);
  // Cut to what was really read, so callers notice a short read by the size; the log gets only
  // those bytes too.
  bytes.resize(file_.ReadAt(offset, bytes.data(), count));
  if (log_) log_->Add(offset, bytes.data(), bytes.size());
  return bytes;
}

std::string PeFile::ReadFileHeader() {
  if (size() == 0) return "an empty file";
  const Bytes head = Read(0, 4096);
  if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') {
    return "not a Windows program: " + NotAProgram(head);
  }
  if (head.size() < kDosHeaderSize) {
    return "cut off inside its DOS header (" + std::to_string(head.size()) + " bytes)";
  }
  // The offset comes from the file and may point anywhere. If fewer than four bytes can be read
  // there, the signature comparison below fails.
  peAt_ = ReadLittleEndian32(&head[kPeOffsetField]);
  const Bytes signature = Read(peAt_, 4);
  // The older formats are told by two letters alone, while PE needs all four bytes, two zeros
  // included.
  const auto startsWith = [&](const char* two) {
    return signature.size() >= 2 && signature[0] == two[0] && signature[1] == two[1];
  };
  if (startsWith("NE")) return "a 16-bit Windows program (NE), not a 32-bit one";
  if (startsWith("LE") || startsWith("LX")) {
    return std::string("a DOS extender or OS/2 program (") + char(signature[0]) +
           char(signature[1]) + "), not a Windows one";
  }
  if (signature != Bytes{'P', 'E', 0, 0}) return "a DOS program, not a Windows one (no PE header)";
  if (size() < peAt_ + kOptionalHeaderAt) return "cut off inside its PE header";
  const Bytes headerBytes = Read(peAt_ + kPeSignatureSize, kFileHeaderSize);
  if (headerBytes.size() < kFileHeaderSize) return "cut off inside its PE header";
  header_ = ReadPeFileHeader(headerBytes.data());
  return "";
}

std::string PeFile::ReadOptionalFields() {
  const std::uint64_t at = peAt_ + kOptionalHeaderAt;
  if (header_.optionalHeaderSize < kOptionalFieldsSize || size() < at + kOptionalFieldsSize)
    return "cut off inside its optional header";
  const Bytes bytes = Read(at, kOptionalFieldsSize);
  if (bytes.size() < kOptionalFieldsSize) return "cut off inside its optional header";
  optional_ = ReadPeOptionalFields(bytes.data());
  return "";
}

std::string PeFile::ReadSections() {
  // The table starts after the optional header's declared size, not after the fixed part read
  // above.
  const std::uint64_t table = peAt_ + kOptionalHeaderAt + header_.optionalHeaderSize;
  const std::size_t tableSize = std::size_t{kSectionHeaderSize} * header_.sectionCount;
  const Bytes entries = Read(table, tableSize);
  if (entries.size() < tableSize) return "cut off inside its section table";
  if (header_.sectionCount == 0)
    return "a PE image without sections, so with nothing for Windows to load";
  std::uint64_t needed = 0;
  sections_.clear();
  for (std::size_t i = 0; i < header_.sectionCount; ++i) {
    sections_.push_back(ReadPeSection(&entries[kSectionHeaderSize * i]));
    // Finds the furthest end of any section's data, added in 64 bits so it cannot wrap. Data of
    // 0x200 bytes at 0x400 and 0x600 at 0x600 need 0xC00, or 3072 bytes.
    needed = std::max<std::uint64_t>(
        needed, std::uint64_t{sections_.back().rawSize} + sections_.back().rawOffset);
  }
  if (needed > size()) {
    return "cut off: its sections need " + std::to_string(needed) + " bytes, the file has " +
           std::to_string(size());
  }
  return "";
}
