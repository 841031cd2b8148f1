// XP3 archives of the KiriKiri 2 engine: writing them, checking them, and a deterministic stand-in
// for builds where the translation group's real archive is missing. A build-time host library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xp3 {

using Bytes = std::vector<std::uint8_t>;

// A file inside an archive: a root-level name (UTF-8) and its content.
struct Entry {
  std::string name;
  Bytes data;
};

// An entry as the archive stores it: one zlib segment plus what the index records about it.
struct PackedEntry {
  std::string name;
  std::uint64_t originalSize;
  std::uint32_t adler;
  Bytes stored;
};

inline constexpr std::uint8_t kSignature[11] = {0x58, 0x50, 0x33, 0x0D, 0x0A, 0x20,
                                                0x0A, 0x1A, 0x8B, 0x67, 0x01};
// Signature plus the index offset; entry data starts right after.
inline constexpr std::uint64_t kHeaderSize = 19;
// Flag byte plus compressed and inflated index lengths.
inline constexpr std::uint64_t kIndexHeaderSize = 17;
inline constexpr std::uint64_t kSegmentRecordSize = 28;
inline constexpr std::uint64_t kDefaultStandinSize = 5003781;
// The stand-in is built in memory; 1 GiB is far beyond any real patch.
inline constexpr std::uint64_t kMaxStandinSize = std::uint64_t{1} << 30;

// Little-endian fields (bytes.cpp).
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutU64(Bytes& out, std::uint64_t value);
void PutTag(Bytes& out, const char (&tag)[5]);
std::uint16_t GetU16(const std::uint8_t* at);
std::uint32_t GetU32(const std::uint8_t* at);
std::uint64_t GetU64(const std::uint8_t* at);

// Text conversion (utf16.cpp). Malformed UTF-8 becomes U+FFFD, lone surrogates become '?'.
std::u16string Utf8ToUtf16(std::string_view utf8);
Bytes Utf16LeBytes(std::u16string_view text);
// UTF-16LE with a byte-order mark, as KiriKiri scenario and script files are saved.
Bytes Utf16LeTextWithBom(std::string_view utf8);
std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t units);

// zlib (zlib_util.cpp).
Bytes Deflate(const std::uint8_t* data, std::size_t size, int level);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

enum class InflateStatus { kOk, kBroken, kWrongSize };
struct InflateOutcome {
  InflateStatus status;
  std::string detail;        // why a broken stream is broken
  std::uint64_t actualSize;  // bytes the stream inflates to (kOk, kWrongSize)
};
// Inflates one zlib stream that must fill exactly `size` bytes and inflate to `expected` bytes.
// `out` receives at most `expected` bytes.
InflateOutcome InflateExact(const std::uint8_t* data, std::size_t size, std::uint64_t expected,
                            Bytes* out);

// An 8-bit RGB PNG from rows of width*3 bytes (png.cpp).
Bytes EncodePngRgb(std::uint32_t width, std::uint32_t height, const Bytes& rgb);

// Writing (xp3_write.cpp). Names must be non-empty and at most 65535 UTF-16 units, else
// std::invalid_argument.
PackedEntry PackEntry(const Entry& entry, int level);
// The flag byte, both lengths and the zlib-compressed index, for entries laid back to back.
Bytes IndexBlock(const std::vector<PackedEntry>& entries);
std::uint64_t ArchiveSize(const std::vector<PackedEntry>& entries);
Bytes AssembleArchive(const std::vector<PackedEntry>& entries);
Bytes WriteArchive(const std::vector<Entry>& entries);

// Checking (xp3_check.cpp): "" for a sound archive, else one line naming the first fault. When
// sound and `entries` is given, it receives every entry's name and inflated content.
std::string CheckArchive(const Bytes& archive, std::vector<Entry>* entries = nullptr);

// The stand-in (standin.cpp): demo entries plus pseudo-random filler, exactly `size` bytes, the
// same bytes on every run. Returns "" and fills `out`, or says why the size cannot be made.
std::uint64_t StandinMinSize();
std::string MakeStandin(std::uint64_t size, Bytes* out);

}  // namespace xp3
