// Checks an XP3 archive down to every entry's content and reports the first fault in one line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "xp3.h"

namespace xp3 {

namespace {

// A four-byte tag and an eight-byte body length.
constexpr std::uint64_t kChunkHeaderSize = 12;
// The original size lies at byte 4, the archived size at 12 and the name's length in UTF-16 units
// at 20. The name itself starts at byte 22.
constexpr std::uint64_t kInfoFixedSize = 4 + 8 + 8 + 2;
// The low three bits choose the method. Higher bits are ignored, so 0x80000001 still counts as
// zlib.
constexpr std::uint32_t kSegmentMethodMask = 7;
constexpr std::uint32_t kSegmentRaw = 0;
constexpr std::uint32_t kSegmentZlib = 1;

// A chunk's tag and where its body lies inside the block that was split.
struct Chunk {
  std::string tag;
  // Counted from the start of the split block. For a chunk inside a File chunk, the place in the
  // index is therefore file.at plus this.
  std::uint64_t at;
  std::uint64_t size;
};

std::string Num(std::uint64_t value) { return std::to_string(value); }

std::string Hex32(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// Tags are ASCII in a sound archive; anything else is shown escaped so messages stay one line.
std::string TagText(const std::uint8_t* tag) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"' && tag[i] != '\\') {
      text += static_cast<char>(tag[i]);
    } else {
      // Backslash, x, two digits and the closing zero fill the five bytes exactly.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", tag[i]);
      text += escaped;
    }
  }
  return text;
}

// Walks chunks laid end to end and appends them to `chunks`; returns "" or the first fault. An
// empty block yields no chunks and no fault.
std::string SplitChunks(const std::uint8_t* block, std::uint64_t size, const std::string& where,
                        std::vector<Chunk>* chunks) {
  for (std::uint64_t pos = 0; pos < size;) {
    if (size - pos < kChunkHeaderSize) {
      return where + ": chunk header cut off at byte " + Num(pos);
    }
    const std::string tag = TagText(block + pos);
    const std::uint64_t chunkSize = GetU64(block + pos + 4);
    // Cannot wrap, as the header was just shown to fit. Comparing the length with what is left,
    // instead of adding it to pos, keeps a huge length from overflowing. In a block of 40 bytes,
    // 28 are left after the first header: a body of 28 ends the walk, one of 29 is a fault.
    const std::uint64_t left = size - pos - kChunkHeaderSize;
    if (chunkSize > left) {
      return where + ": chunk \"" + tag + "\" at byte " + Num(pos) + " (" + Num(chunkSize) +
             " bytes) runs past its parent (" + Num(left) + " bytes left)";
    }
    chunks->push_back({tag, pos + kChunkHeaderSize, chunkSize});
    pos += kChunkHeaderSize + chunkSize;
  }
  return "";
}

// The first chunk with this tag, or null. The pointer leads into the vector and holds while that
// is unchanged.
const Chunk* Find(const std::vector<Chunk>& chunks, const char* tag) {
  const auto found = std::find_if(chunks.begin(), chunks.end(),
                                  [tag](const Chunk& chunk) { return chunk.tag == tag; });
  return found == chunks.end() ? nullptr : &*found;
}

// Checks one 28-byte record (flags at 0, offset at 4, original size at 12, stored size at 20) and
// appends its content, so an entry's segments join in record order.
std::string CheckSegment(const Bytes& archive, std::uint64_t indexOffset,
                         const std::uint8_t* record, const std::string& where, Bytes* content) {
  const std::uint32_t flags = GetU32(record);
  const std::uint64_t offset = GetU64(record + 4);
  const std::uint64_t original = GetU64(record + 12);
  const std::uint64_t stored = GetU64(record + 20);
  const std::string place = " (offset " + Num(offset) + ", " + Num(stored) + " bytes)";
  const std::uint32_t method = flags & kSegmentMethodMask;
  if (method != kSegmentZlib && method != kSegmentRaw) {
    return where + " has unknown flags " + Hex32(flags);
  }
  // Written as a subtraction because offset + stored could wrap for damaged values. Once this has
  // passed, the sum in the next test is bounded by the file size.
  if (offset > archive.size() || stored > archive.size() - offset) {
    return where + place + " lies outside the file (" + Num(archive.size()) + " bytes)";
  }
  if (offset < kHeaderSize || offset + stored > indexOffset) {
    return where + place + " lies outside the entry data area (bytes " + Num(kHeaderSize) + " to " +
           Num(indexOffset) + ")";
  }
  const std::uint8_t* data = archive.data() + offset;
  if (method == kSegmentRaw) {
    if (original != stored) {
      return where + " is stored raw yet records " + Num(original) + " original and " +
             Num(stored) + " stored bytes";
    }
    content->insert(content->end(), data, data + stored);
    return "";
  }
  // InflateExact clears its output first, so inflating straight into `content` would lose the
  // segments before this one.
  Bytes piece;
  const InflateOutcome outcome =
      InflateExact(data, static_cast<std::size_t>(stored), original, &piece);
  if (outcome.status == InflateStatus::kBroken)
    return where + " does not inflate: " + outcome.detail;
  if (outcome.status == InflateStatus::kWrongSize) {
    return where + " inflates to " + Num(outcome.actualSize) + " bytes, not the recorded " +
           Num(original);
  }
  content->insert(content->end(), piece.begin(), piece.end());
  return "";
}

// Fills `entry` while checking it, so after a fault the entry may be half filled and is not to be
// used.
std::string CheckFile(const Bytes& archive, std::uint64_t indexOffset, const Bytes& index,
                      const Chunk& file, std::uint64_t number, Entry* entry) {
  const std::string where = "File chunk #" + Num(number);
  std::vector<Chunk> subs;
  std::string fault = SplitChunks(index.data() + file.at, file.size, where, &subs);
  if (!fault.empty()) return fault;

  // Find returns the first match, so a second chunk of the same kind would otherwise go unnoticed.
  for (const char* tag : {"info", "segm", "adlr"}) {
    if (std::count_if(subs.begin(), subs.end(),
                      [tag](const Chunk& chunk) { return chunk.tag == tag; }) > 1) {
      return where + ": more than one " + tag + " chunk";
    }
  }
  const Chunk* info = Find(subs, "info");
  const Chunk* segm = Find(subs, "segm");
  const Chunk* adlr = Find(subs, "adlr");
  if (!info) return where + ": no info chunk";
  // Must come before the reads from infoBody below, which rely on these 22 bytes.
  if (info->size < kInfoFixedSize)
    return where + ": info chunk too short (" + Num(info->size) + " bytes)";
  const std::uint8_t* infoBody = index.data() + file.at + info->at;
  const std::uint16_t nameUnits = GetU16(infoBody + 20);
  // A name of 5 units needs 22 + 10 = 32 bytes. A longer chunk is accepted.
  if (kInfoFixedSize + 2u * nameUnits > info->size)
    return where + ": info name runs past its chunk";
  entry->name = Utf16LeToUtf8(infoBody + kInfoFixedSize, nameUnits);
  if (entry->name.empty()) return where + ": entry with an empty name";

  const std::string label = "entry \"" + entry->name + "\"";
  if (!segm) return label + ": no segm chunk";
  if (!adlr) return label + ": no adlr chunk";
  // At least one segment is needed, even for an empty file. 56 bytes make two records; 57 are a
  // fault.
  if (segm->size == 0 || segm->size % kSegmentRecordSize != 0) {
    return label + ": segm chunk of " + Num(segm->size) +
           " bytes is not a whole number of 28-byte segments";
  }
  if (adlr->size < 4) return label + ": adlr chunk too short (" + Num(adlr->size) + " bytes)";

  const std::uint8_t* records = index.data() + file.at + segm->at;
  const std::uint64_t segments = segm->size / kSegmentRecordSize;
  std::uint64_t original = 0;
  std::uint64_t stored = 0;
  entry->data.clear();
  for (std::uint64_t i = 0; i < segments; ++i) {
    const std::uint8_t* record = records + i * kSegmentRecordSize;
    fault =
        CheckSegment(archive, indexOffset, record, label + ": segment " + Num(i + 1), &entry->data);
    if (!fault.empty()) return fault;
    // CheckSegment has confirmed both sizes against the data by now, so the sums count real bytes.
    original += GetU64(record + 12);
    stored += GetU64(record + 20);
  }

  const std::uint32_t recorded = GetU32(index.data() + file.at + adlr->at);
  // Taken over the joined, inflated content of the whole entry, not per segment. For an empty
  // entry it is 1.
  const std::uint32_t actual = Adler32(entry->data.data(), entry->data.size());
  if (recorded != actual) {
    return label + ": Adler-32 mismatch (recorded " + Hex32(recorded) + ", content " +
           Hex32(actual) + ")";
  }
  const std::uint64_t infoOriginal = GetU64(infoBody + 4);
  const std::uint64_t infoArchived = GetU64(infoBody + 12);
  if (infoOriginal != original || infoArchived != stored) {
    return label + ": info sizes (original " + Num(infoOriginal) + ", archived " +
           Num(infoArchived) + ") do not match the segment (original " + Num(original) +
           ", stored " + Num(stored) + ")";
  }
  return "";
}

}  // namespace

// Works from the outside in: signature, index position, index header, index, then entries. Each
// step proves the bounds that the next one reads within, so the order of the tests matters.
std::string CheckArchive(const Bytes& archive, std::vector<Entry>* entries) {
  const std::uint64_t size = archive.size();
  if (size < sizeof kSignature || std::memcmp(archive.data(), kSignature, sizeof kSignature) != 0) {
    return "bad signature";
  }
  if (size < kHeaderSize) return "file ends inside the header (" + Num(size) + " bytes)";
  // Eight bytes right after the 11 of the signature, ending at byte 19, which is kHeaderSize.
  const std::uint64_t indexOffset = GetU64(archive.data() + sizeof kSignature);
  if (indexOffset < kHeaderSize)
    return "index offset " + Num(indexOffset) + " points into the header";
  if (indexOffset >= size) {
    return "index offset " + Num(indexOffset) + " is outside the file (" + Num(size) + " bytes)";
  }
  if (size - indexOffset < kIndexHeaderSize) {
    return "index header at offset " + Num(indexOffset) + " is cut off by the end of the file";
  }
  const std::uint8_t* block = archive.data() + indexOffset;
  // The flag is at byte 0, the compressed length at 1 and the inflated length at 9; the zlib
  // stream starts at 17.
  if (block[0] != 1) return "index flag is " + Num(block[0]) + ", not 1 (zlib-compressed)";
  const std::uint64_t compressedLength = GetU64(block + 1);
  const std::uint64_t inflatedLength = GetU64(block + 9);
  const std::uint64_t follows = size - indexOffset - kIndexHeaderSize;
  // The index must be the last thing in the file. With 500 bytes and the index at 400, the length
  // has to be 500 - 400 - 17 = 83.
  if (compressedLength != follows) {
    return "index compressed length " + Num(compressedLength) +
           " does not reach exactly the end of the file (" + Num(follows) +
           " bytes follow the index header)";
  }

  Bytes index;
  const InflateOutcome outcome = InflateExact(
      block + kIndexHeaderSize, static_cast<std::size_t>(follows), inflatedLength, &index);
  if (outcome.status == InflateStatus::kBroken) return "index does not inflate: " + outcome.detail;
  if (outcome.status == InflateStatus::kWrongSize) {
    return "index inflates to " + Num(outcome.actualSize) + " bytes, not the stated " +
           Num(inflatedLength);
  }

  std::vector<Chunk> chunks;
  std::string fault = SplitChunks(index.data(), index.size(), "index", &chunks);
  if (!fault.empty()) return fault;
  // Collected here and handed over at the end, so a fault leaves the caller's list untouched.
  std::vector<Entry> found;
  std::uint64_t number = 0;
  for (const Chunk& chunk : chunks) {
    // Other top-level chunks carry nothing this tool needs; their bounds were checked above.
    if (chunk.tag != "File") continue;
    Entry entry;
    // The number counts File chunks from 1, skipping other kinds. Content is checked in full even
    // when the caller wants no entries back.
    fault = CheckFile(archive, indexOffset, index, chunk, ++number, &entry);
    if (!fault.empty()) return fault;
    if (entries) found.push_back(std::move(entry));
  }
  if (entries) *entries = std::move(found);
  return "";
}

}  // namespace xp3
