// Checks an XP3 archive the way the KiriKiri engine reads it (its XP3Archive.cpp): the chain of
// index blocks, then every entry's segments to their last byte, and the Adler-32 where one is
// recorded. What the engine opens and reads in full passes; anything else gets one line that
// names the first fault.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <tuple>

#include "xp3.h"

namespace xp3 {

namespace {

constexpr std::uint64_t kChunkHeaderSize = 12;
constexpr std::uint64_t kZlibIndexHeaderSize = 1 + 8 + 8;
constexpr std::uint64_t kRawIndexHeaderSize = 1 + 8;
constexpr std::uint64_t kInfoFixedSize = 4 + 8 + 8 + 2;
constexpr std::uint32_t kSegmentMethodMask = 7;
constexpr std::uint32_t kSegmentRaw = 0;
constexpr std::uint32_t kSegmentZlib = 1;
// KiriKiri 2 builds the index's 64-bit numbers from two signed 32-bit halves, so from 2^31 on it
// reads them wrongly (KiriKiri Z refuses them from 2^32 on).
constexpr std::uint64_t kIndexNumberLimit = std::uint64_t{1} << 31;
// Both engines read an index block's sizes into 32-bit variables.
constexpr std::uint64_t kIndexSizeLimit = std::uint64_t{1} << 32;
// An index block is held whole in memory. An archive of a hundred thousand entries has an index of
// some megabytes; one that claims more is damaged or a bomb that a 32-bit checker cannot hold.
constexpr std::uint64_t kIndexMemoryLimit = std::uint64_t{64} << 20;
// In a program file the engine looks for a bound archive at every 16-byte boundary.
constexpr std::uint64_t kBoundAlignment = 16;
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
// Deflate gives at most 1032 bytes for each byte it stores (zlib's own figure), so a size beyond
// that cannot be what the stream holds.
constexpr std::uint64_t kMostInflatedPerByte = 1032;
// What the check may read and inflate in all: as much as an archive whose segments do not overlap
// needs (each stored byte read once, and inflated to at most 1032), plus room for the small
// overlaps archive tools write (an entry of the header's bytes).
constexpr std::uint64_t kWorkAllowance = std::uint64_t{1} << 20;

struct Segment {
  bool zlib;
  std::uint64_t at;  // in the file
  std::uint64_t original;
  std::uint64_t stored;
};

struct Chunk {
  std::string tag;
  std::uint64_t at;  // of the body, inside the block that was split
  std::uint64_t size;
};

std::string Num(std::uint64_t value) { return std::to_string(value); }

std::string Hex(std::uint32_t value, int digits) {
  char text[11];
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
  return text;
}

// Tags are ASCII in a sound archive; anything else is shown escaped so messages stay one line.
std::string TagText(const std::uint8_t* tag) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"' && tag[i] != '\\') {
      text += static_cast<char>(tag[i]);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", tag[i]);
      text += escaped;
    }
  }
  return text;
}

std::string MisreadNumber(const std::string& what, std::uint64_t value) {
  return what + " " + Num(value) + " is 2^31 or more, which the engine reads wrongly";
}

// Walks a block's chunks as the engine does, giving each to `visit`; a chunk must fit inside its
// parent. Stops at the first fault, the walk's or the visit's.
template <typename Visit>
std::string WalkChunks(const std::uint8_t* block, std::uint64_t size, const std::string& where,
                       const Visit& visit) {
  for (std::uint64_t pos = 0; pos < size;) {
    if (size - pos < kChunkHeaderSize) {
      return where + ": chunk header cut off at byte " + Num(pos);
    }
    const std::string tag = TagText(block + pos);
    const std::uint64_t chunkSize = GetU64(block + pos + 4);
    const std::string chunk = "chunk \"" + tag + "\" at byte " + Num(pos);
    if (chunkSize >= kIndexNumberLimit)
      return where + ": " + MisreadNumber(chunk + " size", chunkSize);
    const std::uint64_t left = size - pos - kChunkHeaderSize;
    if (chunkSize > left) {
      return where + ": " + chunk + " (" + Num(chunkSize) + " bytes) runs past its parent (" +
             Num(left) + " bytes left)";
    }
    std::string fault = visit(Chunk{tag, pos + kChunkHeaderSize, chunkSize});
    if (!fault.empty()) return fault;
    pos += kChunkHeaderSize + chunkSize;
  }
  return "";
}

// A segment as far as its content goes: segments of the same place, method and sizes give the
// same bytes, so several entries sharing one are read once.
using SegmentKey = std::tuple<bool, std::uint64_t, std::uint64_t, std::uint64_t>;

SegmentKey KeyOf(const Segment& segment) {
  return {segment.zlib, segment.at, segment.stored, segment.original};
}

// What a segment read gave: its Adler-32, and for a zlib segment how it inflated (a raw one reads
// in full within the file).
struct SegmentRead {
  InflateOutcome inflate{InflateStatus::kOk, "", 0};
  uLong adler = adler32(0, Z_NULL, 0);
};

// An entry whose segments are read later, with what its check then needs.
struct PendingEntry {
  std::uint64_t number;  // of its File chunk
  std::string label, name;
  std::vector<Segment> parts;
  std::uint32_t recordedAdler;
  bool whole;  // false: the check stopped within its segments, after `parts`
};

// A check whose segments are read after its index: each segment once, and the entries in their
// order, to be settled from what the reads gave.
struct Plan {
  std::map<SegmentKey, std::size_t> reads;  // where each segment is in `segments`
  std::vector<Segment> segments;
  std::vector<PendingEntry> entries;
};

class Checker {
 public:
  // With a `plan`, segments are not read but planned (Settle then takes what their reads gave).
  Checker(Source& source, std::vector<Entry>* contents, Plan* plan = nullptr)
      : source_(source), contents_(contents), plan_(plan) {}

  CheckReport Run() {
    budget_ = (kMostInflatedPerByte + 1) * Size() + kWorkAllowance;
    report_.fault = FindArchive();
    if (report_.fault.empty()) report_.fault = ReadIndexChain();
    if (report_.fault.empty() && report_.entries == 0) report_.fault = "the archive has no entries";
    return report_;
  }

  // The report of a planned check, from what each of its segments' reads gave (in the order of
  // the plan's segments): the first fault in the entries' order, as the check that reads each
  // segment as it comes would give it.
  CheckReport Settle(const std::vector<SegmentRead>& reads) const {
    CheckReport report = report_;
    for (const PendingEntry& entry : plan_->entries) {
      uLong adler = adler32(0, Z_NULL, 0);
      for (std::size_t i = 0; i < entry.parts.size(); ++i) {
        const Segment& part = entry.parts[i];
        const SegmentRead& read = reads[plan_->reads.at(KeyOf(part))];
        const std::string fault =
            InflateFault(read.inflate, SegmentName(entry.label, i), part.original, "recorded");
        if (!fault.empty()) return Refused(report, entry, fault);
        adler = adler32_combine(adler, read.adler, static_cast<z_off_t>(part.original));
      }
      if (!entry.whole) break;
      report.segments += entry.parts.size();
      const std::string fault = AdlerFault(entry.label, entry.recordedAdler, adler);
      if (!fault.empty()) return Refused(report, entry, fault);
      if (entry.recordedAdler == 0) report.withoutAdler.push_back(entry.name);
      report.names.push_back(entry.name);
    }
    return report;
  }

 private:
  static CheckReport Refused(CheckReport report, const PendingEntry& entry, std::string fault) {
    report.fault = std::move(fault);
    report.entries = entry.number;
    return report;
  }

  static std::string AdlerFault(const std::string& label, std::uint32_t recorded, uLong content) {
    if (recorded == 0 || recorded == content) return "";
    return label + ": Adler-32 mismatch (recorded " + Hex(recorded, 8) + ", content " +
           Hex(static_cast<std::uint32_t>(content), 8) + ")";
  }

  std::uint64_t Size() const { return source_.Size(); }

  // Whether `size` bytes at `at` lie inside the file.
  bool Inside(std::uint64_t at, std::uint64_t size) const {
    return at <= Size() && size <= Size() - at;
  }

  std::string OutsideTheFile(std::uint64_t at, std::uint64_t size) const {
    return " (byte " + Num(at) + ", " + Num(size) + " bytes) runs past the end of the file (" +
           Num(Size()) + " bytes)";
  }

  // Takes `size` bytes of reading and inflating from the budget; "" when they fit in it.
  std::string Spend(std::uint64_t size, const std::string& where) {
    if (size > budget_ - spent_) {
      return where + ": would take what the check inflates and reads past " + Num(budget_) +
             " bytes, more than an archive of " + Num(Size()) +
             " bytes holds unless its segments overlap";
    }
    spent_ += size;
    return "";
  }

  // Zlib cannot give `inflated` bytes from `stored` ones beyond deflate's best ratio.
  static std::string Inflatable(std::uint64_t stored, std::uint64_t inflated,
                                const std::string& where, const char* recorded) {
    if (inflated > kMostInflatedPerByte * stored) {
      return where + ": the " + recorded + " " + Num(inflated) + " bytes cannot come from " +
             Num(stored) + " bytes of zlib stream (deflate gives at most " +
             Num(kMostInflatedPerByte) + " bytes a byte)";
    }
    return "";
  }

  // A program file (MZ) may carry the archive bound inside it; the engine reads that archive.
  std::string FindArchive() {
    std::uint8_t head[sizeof kSignature] = {};
    const bool whole = source_.Read(0, sizeof head, head);
    if (Size() >= 2 && head[0] == 'M' && head[1] == 'Z') {
      Bytes piece(kReadPiece + sizeof kSignature);
      for (std::uint64_t at = kBoundAlignment; at < Size(); at += kReadPiece) {
        const auto got =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), Size() - at));
        if (!source_.Read(at, got, piece.data())) return "cannot read byte " + Num(at);
        for (std::size_t p = 0; p < kReadPiece && p + sizeof kSignature <= got;
             p += kBoundAlignment) {
          if (std::memcmp(piece.data() + p, kSignature, sizeof kSignature) == 0) {
            base_ = report_.boundAt = at + p;
            return "";
          }
        }
      }
      return "a program file (MZ) with no archive bound in it";
    }
    if (!whole || std::memcmp(head, kSignature, sizeof kSignature) != 0) return NotXp3(head);
    return "";
  }

  // What a file without the signature is, where its first bytes tell: a packed patch or a
  // shortcut is often named in the archive's place.
  std::string NotXp3(std::uint8_t* head) {
    // A file shorter than the signature is read again as far as it goes.
    const std::size_t known =
        static_cast<std::size_t>(std::min<std::uint64_t>(Size(), sizeof kSignature));
    if (!source_.Read(0, known, head)) return "cannot read byte 0";
    const auto starts = [&](const char* bytes, std::size_t length) {
      return Size() >= length && std::memcmp(head, bytes, length) == 0;
    };
    struct Kind {
      const char* bytes;
      std::size_t length;
      const char* what;
    };
    static const Kind kinds[] = {
        {"PK\3\4", 4, "a ZIP archive: unpack it and name the .xp3 inside"},
        {"PK\5\6", 4, "an empty ZIP archive"},
        {"7z\xBC\xAF\x27\x1C", 6, "a 7z archive: unpack it and name the .xp3 inside"},
        {"Rar!\x1A\x07", 6, "a RAR archive: unpack it and name the .xp3 inside"},
        {"L\0\0\0\x01\x14\x02\0", 8,
         "a Windows shortcut (.lnk): name the file it leads to instead"},
        {"\xFF\xD8\xFF", 3, "a JPEG picture"},
        {"\x89PNG\r\n\x1A\n", 8, "a PNG picture"},
    };
    if (Size() == 0) return "an empty file, not an XP3 archive";
    for (const Kind& kind : kinds) {
      if (starts(kind.bytes, kind.length))
        return std::string("not an XP3 archive but ") + kind.what;
    }
    std::string shown;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(Size(), 4); ++i)
      shown += (i ? " 0x" : "0x") + Hex(head[i], 2);
    return "not an XP3 archive (bad signature: it starts with " + shown + ")";
  }

  bool ReadU64(std::uint64_t at, std::uint64_t* value) {
    std::uint8_t bytes[8];
    if (!source_.Read(at, sizeof bytes, bytes)) return false;
    *value = GetU64(bytes);
    return true;
  }

  // Follows the index pointers from the header, block after block, as long as each block's flag
  // says another follows.
  std::string ReadIndexChain() {
    std::set<std::uint64_t> visited;
    std::uint64_t pointerAt = base_ + kIndexPointerAt;
    for (;;) {
      std::uint64_t pointer = 0;
      if (!ReadU64(pointerAt, &pointer)) {
        return "index pointer at byte " + Num(pointerAt) + " is cut off by the end of the file (" +
               Num(Size()) + " bytes)";
      }
      if (pointer >= Size() - base_) {
        return "index pointer at byte " + Num(pointerAt) + " leads to byte " + Num(pointer) +
               " of the archive, past the end of the file (" + Num(Size()) + " bytes)";
      }
      const std::uint64_t blockAt = base_ + pointer;
      if (!visited.insert(blockAt).second) {
        return "index pointer at byte " + Num(pointerAt) +
               " leads back to the index block at byte " + Num(blockAt);
      }
      std::uint8_t flag = 0;
      Bytes index;
      std::string fault = ReadIndexBlock(blockAt, &flag, &index, &pointerAt);
      if (!fault.empty()) return fault;
      fault = CheckIndex(index, "index block at byte " + Num(blockAt));
      if (!fault.empty()) return fault;
      if (!(flag & kIndexContinues)) return "";
    }
  }

  // Reads one block into `index`; `end` receives where its bytes end.
  std::string ReadIndexBlock(std::uint64_t at, std::uint8_t* flag, Bytes* index,
                             std::uint64_t* end) {
    const std::string where = "index block at byte " + Num(at);
    if (!source_.Read(at, 1, flag)) return where + ": cannot read it";
    const std::uint8_t encoding = *flag & kIndexEncodingMask;
    if (encoding != kIndexZlib && encoding != kIndexRaw) {
      return where + " has unknown encoding " + Num(encoding) + " (flag 0x" + Hex(*flag, 2) + ")";
    }
    const std::uint64_t headerSize =
        encoding == kIndexZlib ? kZlibIndexHeaderSize : kRawIndexHeaderSize;
    std::uint8_t header[kZlibIndexHeaderSize];
    if (!source_.Read(at, static_cast<std::size_t>(headerSize), header)) {
      return where + " is cut off by the end of the file (" + Num(Size()) + " bytes)";
    }
    const std::uint64_t stored = GetU64(header + 1);
    const std::uint64_t inflated = encoding == kIndexZlib ? GetU64(header + 9) : stored;
    if (stored >= kIndexSizeLimit || inflated >= kIndexSizeLimit) {
      return where + ": its size " + Num(std::max(stored, inflated)) + " does not fit in 32 bits";
    }
    if (inflated > kIndexMemoryLimit) {
      return where + (encoding == kIndexZlib ? ": states it inflates to " : ": holds ") +
             Num(inflated) + " bytes, over the " + Num(kIndexMemoryLimit) +
             " (64 MiB) an index may take";
    }
    const std::uint64_t bodyAt = at + headerSize;
    if (!Inside(bodyAt, stored)) return where + OutsideTheFile(bodyAt, stored);
    *end = bodyAt + stored;
    std::string fault = encoding == kIndexZlib ? Inflatable(stored, inflated, where, "stated") : "";
    if (fault.empty()) fault = Spend(encoding == kIndexZlib ? stored + inflated : stored, where);
    if (!fault.empty()) return fault;
    if (encoding == kIndexRaw) {
      index->resize(static_cast<std::size_t>(stored));
      if (!source_.Read(bodyAt, index->size(), index->data())) return where + ": cannot read it";
      return "";
    }
    // A damaged size must not make us reserve gigabytes up front.
    index->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(inflated, kReadPiece)));
    const InflateOutcome outcome = InflateRange(
        source_, bodyAt, stored, inflated, [index](const std::uint8_t* data, std::size_t size) {
          index->insert(index->end(), data, data + size);
        });
    return InflateFault(outcome, where, inflated, "stated");
  }

  static std::string InflateFault(const InflateOutcome& outcome, const std::string& where,
                                  std::uint64_t expected, const char* recorded) {
    switch (outcome.status) {
      case InflateStatus::kOk:
        return "";
      case InflateStatus::kBroken:
        return where + " does not inflate: " + outcome.detail;
      case InflateStatus::kShort:
        return where + " inflates to " + Num(outcome.produced) + " bytes, not the " + recorded +
               " " + Num(expected);
      case InflateStatus::kLong:
        return where + " inflates to more than the " + recorded + " " + Num(expected) + " bytes";
    }
    return where + " does not inflate";
  }

  // Only File chunks mean anything to the engine; it steps over the others. The whole block's
  // chunks are walked before any File is read.
  std::string CheckIndex(const Bytes& index, const std::string& where) {
    std::string fault =
        WalkChunks(index.data(), index.size(), where, [](const Chunk&) { return std::string(); });
    if (!fault.empty()) return fault;
    return WalkChunks(index.data(), index.size(), where, [&](const Chunk& chunk) {
      return chunk.tag == "File" ? CheckFile(index.data() + chunk.at, chunk.size) : std::string();
    });
  }

  std::string CheckFile(const std::uint8_t* file, std::uint64_t fileSize) {
    const std::string where = "File chunk #" + Num(++report_.entries);
    // The engine takes the first sub-chunk of a tag and ignores the rest.
    Chunk first[3] = {};
    const char* const tags[3] = {"info", "segm", "adlr"};
    std::string fault = WalkChunks(file, fileSize, where, [&](const Chunk& chunk) {
      for (int i = 0; i < 3; ++i) {
        if (chunk.tag == tags[i] && first[i].tag.empty()) first[i] = chunk;
      }
      return std::string();
    });
    if (!fault.empty()) return fault;
    const Chunk* info = first[0].tag.empty() ? nullptr : &first[0];
    const Chunk* segm = first[1].tag.empty() ? nullptr : &first[1];
    const Chunk* adlr = first[2].tag.empty() ? nullptr : &first[2];

    if (!info) return where + ": no info chunk";
    if (info->size < kInfoFixedSize)
      return where + ": info chunk too short (" + Num(info->size) + " bytes)";
    const std::uint8_t* infoBody = file + info->at;
    const std::uint16_t nameUnits = GetU16(infoBody + 20);
    if (nameUnits > kMaxNameUnits) {
      return where + ": name of " + Num(nameUnits) + " UTF-16 units, more than the engine reads (" +
             Num(kMaxNameUnits) + ")";
    }
    if (kInfoFixedSize + 2u * nameUnits > info->size)
      return where + ": name runs past its info chunk";
    Entry entry;
    entry.name = Utf16LeToUtf8(infoBody + kInfoFixedSize, nameUnits);
    const std::string label = entry.name.empty() ? where : "entry \"" + entry.name + "\"";

    if (!segm) return label + ": no segm chunk";
    if (!adlr) return label + ": no adlr chunk";
    if (adlr->size < 4) return label + ": adlr chunk too short (" + Num(adlr->size) + " bytes)";
    // The engine ignores bytes after the last whole segment record.
    const std::uint64_t segments = segm->size / kSegmentRecordSize;
    if (segments == 0)
      return label + ": no segments (the engine crashes when it opens such an entry)";

    const std::uint64_t recordedSize = GetU64(infoBody + 4);
    if (recordedSize >= kIndexNumberLimit)
      return label + ": " + MisreadNumber("size", recordedSize);
    std::vector<Segment> parts(static_cast<std::size_t>(segments));
    std::uint64_t segmentsSize = 0;
    for (std::uint64_t i = 0; i < segments; ++i) {
      fault = ParseSegment(file + segm->at + i * kSegmentRecordSize, SegmentName(label, i),
                           &parts[static_cast<std::size_t>(i)]);
      if (!fault.empty()) return fault;
      segmentsSize += parts[static_cast<std::size_t>(i)].original;
    }
    if (segmentsSize != recordedSize) {
      return label + ": info records " + Num(recordedSize) + " bytes, its segments hold " +
             Num(segmentsSize);
    }

    const std::uint32_t recordedAdler = GetU32(file + adlr->at);
    if (plan_) {
      // Where the budget runs out, the reads of the segments before still come first.
      std::size_t planned = 0;
      for (; planned < parts.size() && fault.empty(); ++planned)
        fault = PlanSegment(parts[planned], SegmentName(label, planned));
      const bool whole = fault.empty();
      parts.resize(whole ? planned : planned - 1);
      plan_->entries.push_back(
          {report_.entries, label, entry.name, std::move(parts), recordedAdler, whole});
      return fault;
    }
    uLong adler = adler32(0, Z_NULL, 0);
    for (std::uint64_t i = 0; i < segments; ++i) {
      const Segment& part = parts[static_cast<std::size_t>(i)];
      uLong partAdler = 0;
      fault = ReadSegmentOnce(part, SegmentName(label, i), &partAdler,
                              contents_ ? &entry.data : nullptr);
      if (!fault.empty()) return fault;
      adler = adler32_combine(adler, partAdler, static_cast<z_off_t>(part.original));
    }
    report_.segments += segments;

    fault = AdlerFault(label, recordedAdler, adler);
    if (!fault.empty()) return fault;
    if (recordedAdler == 0) report_.withoutAdler.push_back(entry.name);
    report_.names.push_back(entry.name);
    if (contents_) contents_->push_back(std::move(entry));
    return "";
  }

  // Plans a segment's read the first time an entry names it, from the same budget as a read.
  std::string PlanSegment(const Segment& segment, const std::string& where) {
    const SegmentKey key = KeyOf(segment);
    if (plan_->reads.count(key)) return "";
    const std::size_t index = plan_->reads.size();
    std::string fault =
        Spend(segment.zlib ? segment.stored + segment.original : segment.original, where);
    if (!fault.empty()) return fault;
    plan_->reads.emplace(key, index);
    plan_->segments.push_back(segment);
    return "";
  }

  static std::string SegmentName(const std::string& label, std::uint64_t index) {
    return label + ": segment " + Num(index + 1);
  }

  // What the engine takes from a segment record when it opens the archive.
  std::string ParseSegment(const std::uint8_t* record, const std::string& where, Segment* segment) {
    const std::uint32_t flags = GetU32(record);
    const std::uint64_t offset = GetU64(record + 4);
    const std::uint32_t method = flags & kSegmentMethodMask;
    if (method != kSegmentRaw && method != kSegmentZlib) {
      return where + " has unknown method " + Num(method) + " (flags 0x" + Hex(flags, 8) +
             "), for which the engine refuses the whole archive";
    }
    segment->zlib = method == kSegmentZlib;
    segment->original = GetU64(record + 12);
    // A raw segment is read at its original size, whatever size it records as stored.
    segment->stored = segment->zlib ? GetU64(record + 20) : segment->original;
    if (offset >= kIndexNumberLimit) return where + ": " + MisreadNumber("offset", offset);
    if (segment->original >= kIndexNumberLimit)
      return where + ": " + MisreadNumber("size", segment->original);
    if (segment->stored >= kIndexNumberLimit)
      return where + ": " + MisreadNumber("stored size", segment->stored);
    segment->at = base_ + offset;
    if (!Inside(segment->at, segment->stored))
      return where + OutsideTheFile(segment->at, segment->stored);
    return segment->zlib ? Inflatable(segment->stored, segment->original, where, "recorded") : "";
  }

  // Reads a segment the first time an entry names it, for the Adler-32 of its bytes alone; later
  // entries get what that read found. `data`, when given, receives the segment's bytes.
  std::string ReadSegmentOnce(const Segment& segment, const std::string& where, uLong* adler,
                              Bytes* data) {
    const SegmentKey key = KeyOf(segment);
    const auto known = adlers_.find(key);
    const auto keep = [data](const std::uint8_t* bytes, std::size_t size) {
      if (data) data->insert(data->end(), bytes, bytes + size);
    };
    if (known != adlers_.end()) {
      *adler = known->second;
      return data ? ReadSegment(segment, where, keep) : "";
    }
    std::string fault =
        Spend(segment.zlib ? segment.stored + segment.original : segment.original, where);
    if (!fault.empty()) return fault;
    *adler = adler32(0, Z_NULL, 0);
    fault = ReadSegment(segment, where, [&](const std::uint8_t* bytes, std::size_t size) {
      *adler = adler32(*adler, bytes, static_cast<uInt>(size));
      keep(bytes, size);
    });
    if (!fault.empty()) return fault;
    adlers_.emplace(key, *adler);
    return "";
  }

  // A zlib segment must inflate to exactly its original size.
  std::string ReadSegment(const Segment& segment, const std::string& where, const Sink& sink) {
    if (segment.zlib) {
      return InflateFault(InflateRange(source_, segment.at, segment.stored, segment.original, sink),
                          where, segment.original, "recorded");
    }
    Bytes piece(static_cast<std::size_t>(std::min<std::uint64_t>(segment.original, kReadPiece)));
    for (std::uint64_t done = 0; done < segment.original;) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(segment.original - done, kReadPiece));
      if (!source_.Read(segment.at + done, size, piece.data())) return where + ": cannot read it";
      sink(piece.data(), size);
      done += size;
    }
    return "";
  }

  Source& source_;
  std::vector<Entry>* contents_;
  Plan* plan_;
  CheckReport report_;
  std::uint64_t base_ = 0;
  std::uint64_t budget_ = 0;
  std::uint64_t spent_ = 0;
  std::map<SegmentKey, uLong> adlers_;  // of the segments read so far
};

// Gives the log every read made through it.
class LoggedSource final : public Source {
 public:
  LoggedSource(Source& source, ReadLog& log) : source_(source), log_(log) {}
  std::uint64_t Size() const override { return source_.Size(); }
  bool Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) override {
    if (!source_.Read(offset, size, out)) return false;
    log_.Add(offset, out, size);
    return true;
  }

 private:
  Source& source_;
  ReadLog& log_;
};

// Zlib segments the pass inflates side by side at most, as they reach across a piece's end
// together (segments that share bytes); each holds zlib's state. Any more are read before it.
constexpr std::size_t kMostStreamsAtOnce = 64;

// Which segments (sorted by where they start) to read before the pass, so that no more than
// kMostStreamsAtOnce zlib streams go on from one piece into the next.
std::vector<bool> ReadBeforeThePass(const std::vector<Segment>& segments,
                                    const std::vector<std::size_t>& byStart) {
  std::vector<bool> before(segments.size(), false);
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> ends;
  for (const std::size_t index : byStart) {
    const Segment& segment = segments[index];
    const std::uint64_t pieceEnd = (segment.at / kReadPiece + 1) * kReadPiece;
    const std::uint64_t end = segment.at + segment.stored;
    if (!segment.zlib || end <= pieceEnd) continue;
    while (!ends.empty() && ends.top() <= pieceEnd) ends.pop();
    if (ends.size() >= kMostStreamsAtOnce)
      before[index] = true;
    else
      ends.push(end);
  }
  return before;
}

// A segment the pass is reading.
struct Streamed {
  const Segment* segment;
  SegmentRead* read;
  std::uint64_t fed = 0;
  std::unique_ptr<Inflater> inflater;  // of a zlib segment
};

// Gives the segment its bytes in the piece at `at`; true once it needs no more.
bool Feed(Streamed& streamed, std::uint64_t at, const std::uint8_t* piece, std::size_t size,
          Bytes& scratch) {
  const Segment& segment = *streamed.segment;
  const std::uint64_t from = segment.at + streamed.fed;
  const std::uint64_t to = std::min(segment.at + segment.stored, at + size);
  SegmentRead& read = *streamed.read;
  bool settled = false;
  if (from < to) {
    const std::uint8_t* bytes = piece + (from - at);
    const auto count = static_cast<std::size_t>(to - from);
    streamed.fed += count;
    if (segment.zlib) {
      settled = !streamed.inflater->Feed(
          bytes, count, scratch, [&read](const std::uint8_t* data, std::size_t length) {
            read.adler = adler32(read.adler, data, static_cast<uInt>(length));
          });
    } else {
      read.adler = adler32(read.adler, bytes, static_cast<uInt>(count));
    }
  }
  if (!settled && streamed.fed < segment.stored) return false;
  if (segment.zlib) read.inflate = streamed.inflater->Outcome();
  streamed.inflater.reset();
  return true;
}

}  // namespace

CheckReport CheckArchive(Source& archive, std::vector<Entry>* contents) {
  return Checker(archive, contents).Run();
}

CheckReport CheckArchiveInOnePass(Source& archive, const Sink& pass) {
  ReadLog log;
  LoggedSource logged(archive, log);
  Plan plan;
  Checker checker(logged, nullptr, &plan);
  checker.Run();

  const std::vector<Segment>& segments = plan.segments;
  std::vector<SegmentRead> reads(segments.size());
  std::vector<std::size_t> byStart(segments.size());
  for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
  std::stable_sort(byStart.begin(), byStart.end(), [&segments](std::size_t a, std::size_t b) {
    return segments[a].at < segments[b].at;
  });
  const std::vector<bool> before = ReadBeforeThePass(segments, byStart);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!before[i]) continue;
    const Segment& segment = segments[i];
    SegmentRead& read = reads[i];
    read.inflate = InflateRange(logged, segment.at, segment.stored, segment.original,
                                [&read](const std::uint8_t* data, std::size_t size) {
                                  read.adler = adler32(read.adler, data, static_cast<uInt>(size));
                                });
  }

  Bytes piece(static_cast<std::size_t>(std::min<std::uint64_t>(archive.Size(), kReadPiece)));
  Bytes scratch(kReadPiece / 4);
  std::vector<Streamed> going;
  std::size_t next = 0;
  for (std::uint64_t at = 0; at < archive.Size() || next < byStart.size();) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(archive.Size() - at, kReadPiece));
    if (size > 0 && !archive.Read(at, size, piece.data())) {
      CheckReport report;
      report.fault = "cannot read byte " + Num(at) + ": the file was cut short or cannot be read";
      return report;
    }
    if (size > 0) {
      pass(piece.data(), size);
      log.Pass(at, piece.data(), size);
    }
    std::size_t kept = 0;
    for (Streamed& streamed : going) {
      if (!Feed(streamed, at, piece.data(), size, scratch)) going[kept++] = std::move(streamed);
    }
    going.resize(kept);
    // Segments that start in this piece, one after another, so that those that end in it never
    // hold zlib's state together.
    for (; next < byStart.size() && (segments[byStart[next]].at < at + size || size == 0); ++next) {
      const std::size_t index = byStart[next];
      if (before[index]) continue;
      Streamed streamed{&segments[index], &reads[index], 0, nullptr};
      if (segments[index].zlib)
        streamed.inflater = std::make_unique<Inflater>(segments[index].original);
      if (!Feed(streamed, at, piece.data(), size, scratch)) going.push_back(std::move(streamed));
    }
    at += size;
  }
  const std::string changed = log.Fault();
  if (!changed.empty()) {
    CheckReport report;
    report.fault = changed;
    return report;
  }
  return checker.Settle(reads);
}

std::vector<std::string> ReportNotes(const CheckReport& report) {
  std::vector<std::string> notes;
  if (report.boundAt != 0) {
    notes.push_back("the archive is bound into a program file at byte " + Num(report.boundAt) +
                    ", where the engine finds it");
  }
  if (!report.withoutAdler.empty()) {
    // A few names, so the group can tell which entries these are.
    constexpr std::size_t kShown = 5;
    const std::vector<std::string>& names = report.withoutAdler;
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
      shown += (i ? ", \"" : "\"") + names[i] + "\"";
    }
    if (names.size() > kShown) shown += " and " + Num(names.size() - kShown) + " more";
    notes.push_back(Num(names.size()) + " of " + Num(report.entries) +
                    " entries record no Adler-32 (0: not recorded), so their content was checked "
                    "by size only: " +
                    shown);
  }
  return notes;
}

}  // namespace xp3
