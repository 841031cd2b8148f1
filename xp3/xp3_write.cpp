// Writes XP3 archives: the header, entry data back to back, then the index.
#include <zlib.h>

#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

// Packs entries and lays them out as one archive in memory. WriteArchive turns each Entry into a
// PackedEntry through PackEntry, then AssembleArchive joins header, stored data and index. Offsets
// are worked out from the sizes of the packed data before any of it is copied, so the entries must
// be compressed first and keep one order throughout. IndexBlock and AssembleArchive both start
// from DataStart, which keeps the offsets in the index in step with the bytes written.
constexpr std::uint32_t kSegmentCompressed = 1;
// The cushion: after the signature, the pointer to its empty index block, a minor version and
// that block, whose pointer to the real index is the last field before the data.
constexpr std::uint64_t kCushionIndexAt = 0x17;
constexpr std::uint32_t kCushionMinorVersion = 1;
// The header fields add up to this: 0x17 bytes before the empty block, 1 flag byte, 8 bytes of
// block size and 8 of index pointer make 23 + 17 = 40.
constexpr std::uint64_t kCushionDataStart = 0x28;

void PutChunkHeader(Bytes& out, const char (&tag)[5], std::uint64_t size) {
  PutTag(out, tag);
  PutU64(out, size);
}

// Sizes precede contents, so both are summed up front and must change with the fields below. Each
// 12 is a chunk header, 4 bytes of tag and 8 of size. A four-letter ASCII name takes 8 bytes, so
// infoSize is 22 + 8 = 30.
void PutFileChunk(Bytes& index, const PackedEntry& entry, std::uint64_t offset) {
  const Bytes name = Utf16LeBytes(Utf8ToUtf16(entry.name));
  const std::uint64_t infoSize = 4 + 8 + 8 + 2 + name.size();
  const std::uint64_t fileSize = (12 + infoSize) + (12 + kSegmentRecordSize) + (12 + 4);
  PutChunkHeader(index, "File", fileSize);

  PutChunkHeader(index, "info", infoSize);
  PutU32(index, 0);
  PutU64(index, entry.originalSize);
  PutU64(index, entry.stored.size());
  // Counts UTF-16 units, not bytes. The cast keeps 16 bits, so names must be bounded beforehand,
  // as PackEntry does.
  PutU16(index, static_cast<std::uint16_t>(name.size() / 2));
  index.insert(index.end(), name.begin(), name.end());

  PutChunkHeader(index, "segm", kSegmentRecordSize);
  // Set for every entry, because PackEntry deflates even data that does not shrink.
  PutU32(index, kSegmentCompressed);
  PutU64(index, offset);
  PutU64(index, entry.originalSize);
  PutU64(index, entry.stored.size());

  PutChunkHeader(index, "adlr", 4);
  PutU32(index, entry.adler);
}

}  // namespace

PackedEntry PackEntry(const Entry& entry, int level) {
  const std::size_t units = Utf8ToUtf16(entry.name).size();
  if (units == 0 || units > kMaxNameUnits) {
    throw std::invalid_argument("entry name \"" + entry.name.substr(0, 64) +
                                "\" is empty or longer than " + std::to_string(kMaxNameUnits) +
                                " UTF-16 units");
  }
  // The checksum covers the original bytes, not the deflated ones.
  return {entry.name, entry.data.size(), Adler32(entry.data.data(), entry.data.size()),
          Deflate(entry.data.data(), entry.data.size(), level)};
}

std::uint64_t DataStart(Header header) {
  return header == Header::kCushion ? kCushionDataStart : kIndexPointerAt + 8;
}

// Entries are taken to lie back to back from dataStart: with a start of 40 and stored sizes 100
// and 50, the offsets are 40 and 140. A compressed block carries two sizes, deflated then plain,
// where a raw one carries a single size.
Bytes IndexBlock(const std::vector<PackedEntry>& entries, std::uint64_t dataStart,
                 IndexEncoding encoding) {
  Bytes index;
  std::uint64_t offset = dataStart;
  for (const PackedEntry& entry : entries) {
    PutFileChunk(index, entry, offset);
    offset += entry.stored.size();
  }
  Bytes block;
  if (encoding == IndexEncoding::kRaw) {
    block.push_back(kIndexRaw);
    PutU64(block, index.size());
    block.insert(block.end(), index.begin(), index.end());
    return block;
  }
  const Bytes compressed = Deflate(index.data(), index.size(), Z_BEST_COMPRESSION);
  block.push_back(kIndexZlib);
  PutU64(block, compressed.size());
  PutU64(block, index.size());
  block.insert(block.end(), compressed.begin(), compressed.end());
  return block;
}

std::uint64_t ArchiveSize(const std::vector<PackedEntry>& entries, Layout layout) {
  const std::uint64_t start = DataStart(layout.header);
  // The index has to be built in full, since its deflated length depends on its contents.
  std::uint64_t size = start + IndexBlock(entries, start, layout.index).size();
  for (const PackedEntry& entry : entries) size += entry.stored.size();
  return size;
}

Bytes AssembleArchive(const std::vector<PackedEntry>& entries, Layout layout) {
  const std::uint64_t start = DataStart(layout.header);
  const Bytes index = IndexBlock(entries, start, layout.index);
  std::uint64_t indexOffset = start;
  // The pointer to the index comes before the data, so its value is summed here rather than noted
  // while writing.
  for (const PackedEntry& entry : entries) indexOffset += entry.stored.size();

  Bytes archive(std::begin(kSignature), std::end(kSignature));
  archive.reserve(static_cast<std::size_t>(indexOffset + index.size()));
  if (layout.header == Header::kCushion) {
    PutU64(archive, kCushionIndexAt);
    PutU32(archive, kCushionMinorVersion);
    // An empty raw block whose flag says that another index follows; the pointer written next
    // leads to it.
    archive.push_back(kIndexRaw | kIndexContinues);
    PutU64(archive, 0);
  }
  PutU64(archive, indexOffset);
  for (const PackedEntry& entry : entries) {
    archive.insert(archive.end(), entry.stored.begin(), entry.stored.end());
  }
  archive.insert(archive.end(), index.begin(), index.end());
  return archive;
}

Bytes WriteArchive(const std::vector<Entry>& entries, Layout layout) {
  std::vector<PackedEntry> packed;
  packed.reserve(entries.size());
  for (const Entry& entry : entries) packed.push_back(PackEntry(entry, Z_BEST_COMPRESSION));
  return AssembleArchive(packed, layout);
}

}  // namespace xp3
