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

constexpr std::uint64_t kTimeSize = 8;

void PutFileChunk(Bytes& index, const IndexEntry& entry) {
  const Bytes name = Utf16LeBytes(Utf8ToUtf16(entry.name));
  const std::uint64_t infoSize = 4 + 8 + 8 + 2 + name.size();
  const std::uint64_t segmSize = kSegmentRecordSize * entry.segments.size();
  const std::uint64_t fileSize =
      (12 + infoSize) + (12 + segmSize) + (12 + 4) + (entry.hasTime ? 12 + kTimeSize : 0);
  std::uint64_t stored = 0;
  for (const SegmentRecord& segment : entry.segments) stored += segment.stored;
  PutChunkHeader(index, "File", fileSize);

  PutChunkHeader(index, "info", infoSize);
  PutU32(index, 0);
  PutU64(index, entry.originalSize);
  PutU64(index, stored);
  PutU16(index, static_cast<std::uint16_t>(name.size() / 2));
  index.insert(index.end(), name.begin(), name.end());

  PutChunkHeader(index, "segm", segmSize);
  for (const SegmentRecord& segment : entry.segments) {
    PutU32(index, segment.zlib ? kSegmentCompressed : 0);
    PutU64(index, segment.at);
    PutU64(index, segment.original);
    PutU64(index, segment.stored);
  }

  PutChunkHeader(index, "adlr", 4);
  PutU32(index, entry.adler);

  if (entry.hasTime) {
    PutChunkHeader(index, "time", kTimeSize);
    PutU64(index, entry.time);
  }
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

Bytes IndexBlockOf(const std::vector<IndexEntry>& entries, IndexEncoding encoding) {
  Bytes index;
  for (const IndexEntry& entry : entries) PutFileChunk(index, entry);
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

Bytes IndexBlock(const std::vector<PackedEntry>& entries, std::uint64_t dataStart,
                 IndexEncoding encoding) {
  std::vector<IndexEntry> recorded;
  recorded.reserve(entries.size());
  std::uint64_t offset = dataStart;
  for (const PackedEntry& entry : entries) {
    recorded.push_back({entry.name,
                        entry.originalSize,
                        entry.adler,
                        {{true, offset, entry.originalSize, entry.stored.size()}}});
    offset += entry.stored.size();
  }
  return IndexBlockOf(recorded, encoding);
}

Bytes ArchiveHeader(Header header, std::uint64_t indexOffset) {
  Bytes bytes(std::begin(kSignature), std::end(kSignature));
  if (header == Header::kCushion) {
    PutU64(bytes, kCushionIndexAt);
    PutU32(bytes, kCushionMinorVersion);
    bytes.push_back(kIndexRaw | kIndexContinues);
    PutU64(bytes, 0);
  }
  PutU64(bytes, indexOffset);
  return bytes;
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
  for (const PackedEntry& entry : entries) indexOffset += entry.stored.size();

  Bytes archive = ArchiveHeader(layout.header, indexOffset);
  archive.reserve(static_cast<std::size_t>(indexOffset + index.size()));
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
