// XP3 archives of the KiriKiri 2 engine: writing them, checking them, and a deterministic stand-in
// for builds where the translation group's real archive is missing. A build-time host library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"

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
// The signature is followed by the offset of the first index block.
inline constexpr std::uint64_t kIndexPointerAt = sizeof kSignature;
// Index block flags: the low bits give the encoding, 0x80 says another block's offset follows
// this block's bytes.
inline constexpr std::uint8_t kIndexEncodingMask = 0x07;
inline constexpr std::uint8_t kIndexRaw = 0;
inline constexpr std::uint8_t kIndexZlib = 1;
inline constexpr std::uint8_t kIndexContinues = 0x80;
inline constexpr std::uint64_t kSegmentRecordSize = 28;
// The engine reads a name's length in UTF-16 units as a signed 16-bit number.
inline constexpr std::size_t kMaxNameUnits = 0x7FFF;
// The stand-in is built in memory; 1 GiB is far beyond any real patch.
inline constexpr std::uint64_t kMaxStandinSize = std::uint64_t{1} << 30;

// Where an archive's first index pointer leads. The engine's current release tool writes the
// cushion: a minor version, then an empty raw index block that continues to the real index.
enum class Header { kPlain, kCushion };
// How an index block is stored.
enum class IndexEncoding { kRaw, kZlib };
struct Layout {
  Header header = Header::kPlain;
  IndexEncoding index = IndexEncoding::kZlib;
};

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
// Appends one code point's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t codePoint);

// zlib (zlib_util.cpp).
Bytes Deflate(const std::uint8_t* data, std::size_t size, int level);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// Random access to an archive's bytes (source.cpp).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills `out` with the `size` bytes at `offset`; false when they are not all there.
  virtual bool Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) = 0;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) override;

 private:
  const Bytes& bytes_;
};

// Reads a file on demand, so checking a large archive needs little memory.
class FileSource final : public Source {
 public:
  explicit FileSource(const std::filesystem::path& path) : file_(path) {}
  bool IsOpen() const { return file_.IsOpen(); }
  // Why it is not open.
  const std::string& Fault() const { return file_.Fault(); }
  std::uint64_t Size() const override { return file_.Size(); }
  bool Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) override;
  InputFile& file() { return file_; }

 private:
  InputFile file_;
};

// Receives content piece by piece, as it is read or inflated.
using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

enum class InflateStatus { kOk, kBroken, kShort, kLong };
struct InflateOutcome {
  InflateStatus status;
  std::string detail;      // why a broken stream is broken
  std::uint64_t produced;  // bytes the stream gave (kShort: all of them)
};
// A zlib stream that must inflate to exactly `expected` bytes, fed its stored bytes piece by piece
// as they come; it is settled as soon as it ends, breaks or gives more. Bytes after the stream's
// end are ignored, as the engine's uncompress() ignores them. `sink` receives at most `expected`
// bytes.
class Inflater {
 public:
  explicit Inflater(std::uint64_t expected);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the next stored bytes through `scratch` (of any size, shared between inflaters);
  // false once the outcome is settled, when no more bytes are needed.
  bool Feed(const std::uint8_t* data, std::size_t size, Bytes& scratch, const Sink& sink);
  std::uint64_t Produced() const { return produced_; }
  // The outcome once it is settled or every stored byte was fed.
  InflateOutcome Outcome() const;

 private:
  struct Stream;
  void Settle(InflateStatus status, std::string detail = "");

  std::unique_ptr<Stream> stream_;
  std::uint64_t expected_;
  std::uint64_t produced_ = 0;
  bool settled_ = false;
  InflateOutcome outcome_{};
};
// Inflates the zlib stream in the `size` bytes at `offset` (see Inflater).
InflateOutcome InflateRange(Source& source, std::uint64_t offset, std::uint64_t size,
                            std::uint64_t expected, const Sink& sink);

// An 8-bit RGB PNG from rows of width*3 bytes (png.cpp).
Bytes EncodePngRgb(std::uint32_t width, std::uint32_t height, const Bytes& rgb);

// Writing (xp3_write.cpp). Names must be non-empty and at most kMaxNameUnits long, else
// std::invalid_argument.
PackedEntry PackEntry(const Entry& entry, int level);
// Where entry data starts after the header.
std::uint64_t DataStart(Header header);
// The header, whose last field leads to the index at `indexOffset`; DataStart(header) bytes.
Bytes ArchiveHeader(Header header, std::uint64_t indexOffset);

// A segment as the index records it: where its stored bytes lie in the archive, and how many
// bytes of the file they give.
struct SegmentRecord {
  bool zlib;
  std::uint64_t at;
  std::uint64_t original;
  std::uint64_t stored;
};
// A file as the index records it. `time`, where known, is the file's last-write time as a Windows
// FILETIME (100 ns units since 1601), kept in a "time" chunk, which the engine steps over.
struct IndexEntry {
  std::string name;
  std::uint64_t originalSize = 0;
  std::uint32_t adler = 0;
  std::vector<SegmentRecord> segments;
  bool hasTime = false;
  std::uint64_t time = 0;
};
Bytes IndexBlockOf(const std::vector<IndexEntry>& entries, IndexEncoding encoding);
// The index block for entries laid back to back from `dataStart`.
Bytes IndexBlock(const std::vector<PackedEntry>& entries, std::uint64_t dataStart,
                 IndexEncoding encoding);
std::uint64_t ArchiveSize(const std::vector<PackedEntry>& entries, Layout layout = {});
// The header, the entries' data back to back, then the index.
Bytes AssembleArchive(const std::vector<PackedEntry>& entries, Layout layout = {});
Bytes WriteArchive(const std::vector<Entry>& entries, Layout layout = {});

// Packing a folder's files (pack.cpp): the rules each file is packed by, and its segments. The
// engine inflates a zlib segment whole into memory and caches those under 1 MiB; its own release
// tool compresses no file of 1 MiB or more. Segments of 512 KiB keep every compressed one within
// that cache, and bound what the packer holds for each segment in flight.
inline constexpr std::size_t kPackSegmentSize = std::size_t{512} << 10;
// The engine reads sizes and offsets from 2^31 on wrongly (see the check): no file, and no
// archive, may reach that.
inline constexpr std::uint64_t kMostArchiveBytes = (std::uint64_t{1} << 31) - 1;
// "" when the index can hold `name` (UTF-8, levels joined by '/') and the engine finds it under
// it; else why not, e.g. "has a \"..\" level".
std::string EntryNameFault(std::string_view name);
// The name as the engine looks it up: it lowers A-Z and nothing else, so names alike under this
// key are one to it.
std::string EngineNameKey(std::string_view name);
// The fixed order of a packed archive's entries: by UTF-16 units, as the engine sorts its own.
bool EntryNameBefore(std::string_view a, std::string_view b);
// Whether the engine's release tool compresses a file of this name's kind (scripts and text,
// fonts, bitmaps, wave sound, plugins); media that is compressed already is stored as it is.
bool CompressedByKind(std::string_view name);

// One segment's stored form: zlib where it shrinks the bytes, else the bytes themselves.
struct PackedSegment {
  bool zlib = false;
  std::uint32_t adler = 0;  // of the original bytes
  Bytes stored;             // its capacity is kept from one segment to the next
};
// Packs segments one after another with one zlib state, so a thread packs many without
// allocating again.
class SegmentPacker {
 public:
  SegmentPacker();
  ~SegmentPacker();
  SegmentPacker(const SegmentPacker&) = delete;
  SegmentPacker& operator=(const SegmentPacker&) = delete;
  // `compress`: try zlib (the kind is compressed); the result is raw where it would not shrink.
  void Pack(const std::uint8_t* data, std::size_t size, bool compress, PackedSegment* out);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// Checking (xp3_check.cpp): reads an archive as the engine does and every entry to its end.
struct CheckReport {
  std::string fault;  // "" when the engine opens the archive and reads every entry in full,
                      // else one line naming the first fault
  std::uint64_t entries = 0;
  std::uint64_t segments = 0;
  std::uint64_t boundAt = 0;              // where the archive starts inside a program file, else 0
  std::vector<std::string> withoutAdler;  // entries whose Adler-32 is recorded as 0
  std::vector<std::string> names;         // every entry's, in the index's order
};
// When `contents` is given, it receives every entry's name and content (for small archives).
CheckReport CheckArchive(Source& archive, std::vector<Entry>* contents = nullptr);
// The same check, reading the file once from its start to its end, its index aside: the index (at
// the archive's end) is read first, then every piece of the file goes in order to `pass` (to be
// copied and hashed) and, from the same bytes, to the check of the entries' segments. A file that
// changes meanwhile, where the pass reads other bytes than the index did, is refused, and so is
// one that is cut short. An archive bound into a program file is found first by a search of the
// file.
CheckReport CheckArchiveInOnePass(Source& archive, const Sink& pass);
// What a sound archive's report has to tell besides "ok", one line each.
std::vector<std::string> ReportNotes(const CheckReport& report);

// The stand-in (standin.cpp): demo entries plus pseudo-random filler, exactly `size` bytes, the
// same bytes on every run. Returns "" and fills `out`, or says why the size cannot be made.
std::uint64_t StandinMinSize();
std::string MakeStandin(std::uint64_t size, Bytes* out);

}  // namespace xp3
