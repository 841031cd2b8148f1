// The XP3 tool: archives it writes in each layout, the archives its checker accepts as the engine
// reads them, the faults it names, and the exact-size stand-in.
#include "xp3.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// This game's patch archive's size, from the build (cmake/standin_sizes.cmake).
constexpr std::uint64_t kThisGameArchiveSize = THIS_GAME_ARCHIVE_SIZE;

using xp3::Bytes;

// Field access written here rather than taken from the library, so a shared mistake cannot hide.
std::uint64_t ReadLe(const Bytes& bytes, std::size_t at, int count) {
  // Goes from the field's highest byte down, so each shift makes room for the next lower one: the
  // bytes 28 01 read with count 2 give 0x01, then 0x0128. at() throws past the end, so a wrong
  // offset fails the test instead of reading other memory.
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

// Overwrites bytes that are already there and never grows the vector; at() throws if the field
// does not fit. Bits above the field's width are dropped, which BumpIndexField relies on when it
// adds a negative delta as an unsigned number.
void WriteLe(Bytes& bytes, std::size_t at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// PNG stores its numbers with the highest byte first, unlike XP3, so the picture's lengths,
// checksums and dimensions need this reader and not ReadLe.
std::uint32_t ReadBe32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | bytes.at(at + i);
  return value;
}

// The expected size has to be exact. A longer stream fails in uncompress, which gets no more room
// than that, and a shorter one fails the length comparison. Both checks let the test go on, so the
// caller gets a buffer of the expected size even after a failure.
Bytes Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected) {
  Bytes out(expected);
  uLongf length = expected;
  const int result = uncompress(out.data(), &length, data, size);
  EXPECT_EQ(result, Z_OK);
  EXPECT_EQ(length, expected);
  return out;
}

// compressBound gives the most that zlib can need, so the call cannot run out of room. The length
// goes in as the buffer's capacity and comes back as the stream's true size, to which the buffer
// is then cut; without the cut, trailing zeros would be counted as stored bytes.
Bytes Compress(const Bytes& data) {
  Bytes out(compressBound(data.size()));
  uLongf length = out.size();
  EXPECT_EQ(compress2(out.data(), &length, data.data(), data.size(), 9), Z_OK);
  out.resize(length);
  return out;
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The start is given in bytes and the length handed on in 16-bit units, hence the division.
// Callers pass 2 to step over the byte order mark: a text of 12 bytes then converts as 5 units.
std::string Utf8Of(const Bytes& utf16le, std::size_t from) {
  return xp3::Utf16LeToUtf8(utf16le.data() + from, (utf16le.size() - from) / 2);
}

// Compressible but not trivially so, and longer than the 32 KiB deflate window.
Bytes Pattern(std::size_t size) {
  // Each byte depends on its position alone, so two calls with one size give equal content and a
  // shorter pattern is the beginning of a longer one. Byte 100, for instance, is (10000 / 7 + 100)
  // % 251 = 1528 % 251 = 22.
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * i / 7 + i) % 251);
  return out;
}

// The fault tests address these entries by position and size. Entry 1 is second.bin, and its 70000
// bytes appear as 69999, 70000 and 70001 in the expected messages; entry 3 must stay the last, as
// its File chunk is the one made to run past the index. The empty entry covers content of length
// zero.
std::vector<xp3::Entry> SmallEntries() {
  return {{"first.ks", xp3::Utf16LeTextWithBom(u8"*start|序章\r\n[cm]\r\n晴香：你好。[p]\r\n")},
          {"second.bin", Pattern(70000)},
          {"empty.txt", {}},
          {"version.rpf", Ascii("patch 1.0\r\n")}};
}

// The first index pointer is the u64 right after the 11-byte signature. With a cushion header it
// leads to the empty block at 0x17 and not to the entries' index, for which LastBlockAt is needed.
std::size_t IndexOffset(const Bytes& archive) { return ReadLe(archive, 11, 8); }

// Where the archive's last index block starts, following the pointers of blocks that continue.
std::size_t LastBlockAt(const Bytes& archive) {
  std::size_t at = IndexOffset(archive);
  // The high bit of the flag byte says that another block follows. The chain has to end: on blocks
  // that lead back to themselves this loop would not stop.
  while (archive.at(at) & 0x80) {
    const bool zlib = (archive.at(at) & 7) == 1;
    // The next pointer lies right behind the block's body. A raw block has 9 bytes before its body
    // (flag and size), a zlib block 17, since the inflated size comes in between. For the cushion
    // at 0x17, whose size is 0, the pointer is read at 0x17 + 9 + 0 = 0x20.
    at = ReadLe(archive, at + (zlib ? 17 : 9) + ReadLe(archive, at + 1, 8), 8);
  }
  return at;
}

// The entries' index, raw or inflated.
Bytes IndexOf(const Bytes& archive) {
  // Chunks held by earlier blocks of a chain are not collected, so this gives the whole index only
  // where the blocks before the last one are empty, as with the cushion.
  const std::size_t at = LastBlockAt(archive);
  // The low three bits of the flag hold the encoding, apart from the continue bit. Zero means raw,
  // and the chunks then start 9 bytes into the block.
  if ((archive.at(at) & 7) == 0) {
    const std::size_t size = ReadLe(archive, at + 1, 8);
    return Bytes(archive.begin() + at + 9, archive.begin() + at + 9 + size);
  }
  return Inflate(archive.data() + at + 17, ReadLe(archive, at + 1, 8), ReadLe(archive, at + 9, 8));
}

// Keeps the signature, the data and the block's flag byte, and replaces the two sizes and the
// stream. This needs a single zlib block that the first pointer leads to directly, so it fits
// archives with a plain header and a zlib index. As the index comes after the data, a change in
// its length moves no segment; whatever followed the old index is dropped.
Bytes WithIndex(const Bytes& archive, const Bytes& index) {
  const std::size_t at = IndexOffset(archive);
  Bytes out(archive.begin(), archive.begin() + at + 17);
  const Bytes compressed = Compress(index);
  WriteLe(out, at + 1, compressed.size(), 8);
  WriteLe(out, at + 9, index.size(), 8);
  out.insert(out.end(), compressed.begin(), compressed.end());
  return out;
}

// Where the sub-chunk `tag` of the `file`-th File chunk starts (at its tag), or npos.
std::size_t SubChunkAt(const Bytes& index, std::string_view tag, int file) {
  // A chunk is a 4-byte tag, a u64 body size and the body, so 12 plus the size leads to the next
  // one. The count starts at 0 and takes in top-level chunks without looking at their tags, so the
  // number is that of a File chunk as long as the index holds nothing else before it.
  int seen = 0;
  for (std::size_t pos = 0; pos < index.size(); pos += 12 + ReadLe(index, pos + 4, 8)) {
    if (seen++ != file) continue;
    const std::size_t end = pos + 12 + ReadLe(index, pos + 4, 8);
    for (std::size_t sub = pos + 12; sub < end; sub += 12 + ReadLe(index, sub + 4, 8)) {
      if (std::string_view(reinterpret_cast<const char*>(&index[sub]), 4) == tag) return sub;
    }
  }
  return std::string::npos;
}

// A u64 field of one entry's segment record.
std::uint64_t SegmentValue(const Bytes& archive, int file, int field) {
  // Offsets within the first record of the segm body are 0 for the flags, 4 for the file offset,
  // 12 for the original size and 20 for the stored size. The flags are four bytes wide, so they
  // cannot be read through this function, which takes eight.
  const Bytes index = IndexOf(archive);
  return ReadLe(index, SubChunkAt(index, "segm", file) + 12 + field, 8);
}

// The edited index is compressed again and its sizes are set anew. The damage therefore gets past
// the inflating and reaches the code that reads chunks, where the fault under test is to be found.
void EditIndex(Bytes& archive, const std::function<void(Bytes&)>& edit) {
  Bytes index = IndexOf(archive);
  edit(index);
  archive = WithIndex(archive, index);
}

// Adds `delta` to the `width`-byte field at `offset` in the body of sub-chunk `tag` of File chunk
// `file`; offset -8 is the chunk's own size field.
std::function<void(Bytes&)> BumpIndexField(const char* tag, int file, int offset,
                                           std::int64_t delta, int width = 8) {
  // The values are captured by copy, because the returned function runs after this call has ended.
  // A negative delta wraps in unsigned arithmetic and comes out right once cut to the width.
  // Example: second.bin has 10 units in its name, so a delta of 0x8000 - 10 on the 2-byte field at
  // offset 20 gives 32768.
  return [=](Bytes& archive) {
    EditIndex(archive, [&](Bytes& index) {
      const std::size_t at = SubChunkAt(index, tag, file) + 12 + offset;
      WriteLe(index, at, ReadLe(index, at, width) + delta, width);
    });
  };
}

std::function<void(Bytes&)> RenameSubChunk(const char* tag, int file) {
  return [=](Bytes& archive) {
    // Changing one letter of the tag, such as info to xnfo, leaves the sizes and the walk over the
    // chunks intact. The checker then passes over an unknown chunk and has to report the one it
    // misses.
    EditIndex(archive, [&](Bytes& index) { index.at(SubChunkAt(index, tag, file)) = 'x'; });
  };
}

// The expected bytes are spelled out low byte first: U+5E8F becomes 8F 5E. The emoji U+1F600 lies
// beyond 16 bits and takes the surrogates D83D and DE00. The last case is a three-byte UTF-8
// sequence without its third byte, which gives a single U+FFFD.
TEST(Xp3Utf16, ConvertsUtf8ToLittleEndianUnits) {
  const struct {
    const char* utf8;
    Bytes utf16le;
  } cases[] = {
      {"A", {0x41, 0x00}},
      {u8"序", {0x8F, 0x5E}},
      {u8"「」", {0x0C, 0x30, 0x0D, 0x30}},
      {u8"😀", {0x3D, 0xD8, 0x00, 0xDE}},
      {"\xE5\xBA", {0xFD, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xp3::Utf16LeBytes(xp3::Utf8ToUtf16(c.utf8)), c.utf16le) << c.utf8;
  }
  const std::string text = u8"*start|序章 😀";
  const Bytes withBom = xp3::Utf16LeTextWithBom(text);
  // This stops the test before the two index reads below, which do not check the size.
  ASSERT_GE(withBom.size(), 2u);
  EXPECT_EQ(withBom[0], 0xFF);
  EXPECT_EQ(withBom[1], 0xFE);
  EXPECT_EQ(Utf8Of(withBom, 2), text);
}

// The check as it reads segments where the index leads, and as it reads the file once: both give
// the same report, and the one pass gives every byte of the file in order.
xp3::CheckReport Check(const Bytes& archive, std::vector<xp3::Entry>* contents = nullptr) {
  // Tests that go through this helper compare the two ways of checking as a side effect, on sound
  // and on damaged archives alike. The returned report is that of the first way, the one that can
  // also fill the contents.
  xp3::MemorySource source(archive);
  const xp3::CheckReport report = xp3::CheckArchive(source, contents);
  Bytes passed;
  const xp3::CheckReport onePass =
      xp3::CheckArchiveInOnePass(source, [&passed](const std::uint8_t* data, std::size_t size) {
        passed.insert(passed.end(), data, data + size);
      });
  EXPECT_EQ(onePass.fault, report.fault);
  EXPECT_EQ(onePass.entries, report.entries);
  EXPECT_EQ(onePass.segments, report.segments);
  EXPECT_EQ(onePass.withoutAdler, report.withoutAdler);
  EXPECT_EQ(onePass.names, report.names);
  // The whole file must come through even when the check finds a fault early. The vectors are
  // compared inside EXPECT_TRUE so that a mismatch prints two sizes and not megabytes of bytes.
  EXPECT_TRUE(passed == archive) << "the pass gave " << passed.size() << " of " << archive.size()
                                 << " bytes";
  return report;
}

const xp3::Layout kLayouts[] = {
    {xp3::Header::kPlain, xp3::IndexEncoding::kZlib},
    {xp3::Header::kPlain, xp3::IndexEncoding::kRaw},
    {xp3::Header::kCushion, xp3::IndexEncoding::kZlib},
    {xp3::Header::kCushion, xp3::IndexEncoding::kRaw},
};

std::string Describe(xp3::Layout layout) {
  return std::string(layout.header == xp3::Header::kCushion ? "cushion" : "plain") + " header, " +
         (layout.index == xp3::IndexEncoding::kZlib ? "zlib" : "raw") + " index";
}

TEST(Xp3Write, EachLayoutRoundTripsThroughTheChecker) {
  const std::vector<xp3::Entry> entries = SmallEntries();
  for (const xp3::Layout layout : kLayouts) {
    SCOPED_TRACE(Describe(layout));
    const Bytes archive = xp3::WriteArchive(entries, layout);
    std::vector<xp3::Entry> read;
    const xp3::CheckReport report = Check(archive, &read);
    // A fault leaves nothing worth comparing, so the test stops here, and the size checks below do
    // the same before the loop indexes both lists.
    ASSERT_EQ(report.fault, "");
    EXPECT_EQ(report.entries, entries.size());
    EXPECT_TRUE(report.withoutAdler.empty());
    ASSERT_EQ(read.size(), entries.size());
    ASSERT_EQ(report.names.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(read[i].name, entries[i].name);
      EXPECT_EQ(report.names[i], entries[i].name);
      EXPECT_EQ(read[i].data, entries[i].data) << entries[i].name;
    }
  }
}

// As the engine's release tool writes it: the pointer leads to 0x17, a minor version 1 sits at
// 0x13, and the empty raw block at 0x17 continues to the real index; data starts at 0x28.
TEST(Xp3Write, CushionHeaderLeadsThroughAnEmptyRawBlock) {
  const Bytes plain = xp3::WriteArchive(SmallEntries());
  const Bytes cushion = xp3::WriteArchive(SmallEntries(), {xp3::Header::kCushion});
  // The fields after the signature add up as follows: the pointer takes bytes 11 to 0x12, the
  // minor version 0x13 to 0x16, the flag 0x17, the size 0x18 to 0x1F and the next pointer 0x20 to
  // 0x27. The data can thus begin at 0x28.
  EXPECT_EQ(ReadLe(cushion, 11, 8), 0x17u);
  EXPECT_EQ(ReadLe(cushion, 0x13, 4), 1u);
  EXPECT_EQ(cushion.at(0x17), 0x80);
  EXPECT_EQ(ReadLe(cushion, 0x18, 8), 0u);
  const std::size_t indexAt = ReadLe(cushion, 0x20, 8);
  EXPECT_EQ(indexAt, LastBlockAt(cushion));
  // The cushion adds 4 + 1 + 8 + 8 = 21 bytes, which is 0x28 - 19. The two indexes record
  // different segment offsets, so the equality also needs both to compress to the same length.
  EXPECT_EQ(cushion.size(), plain.size() + (0x28 - 19));
  // The stored data must be the same byte for byte, merely moved; the offset checked next shows
  // that the index was written for the new place.
  EXPECT_TRUE(std::equal(plain.begin() + 19, plain.begin() + IndexOffset(plain),
                         cushion.begin() + 0x28, cushion.begin() + indexAt));
  EXPECT_EQ(SegmentValue(cushion, 0, 4), 0x28u);
}

// Reads the written bytes with the helpers of this test and not with the checker, so that a writer
// and a checker that agree on a wrong layout would still be found out.
TEST(Xp3Write, LaysOutHeaderDataAndIndex) {
  const std::vector<xp3::Entry> entries = SmallEntries();
  const Bytes signature = {0x58, 0x50, 0x33, 0x0D, 0x0A, 0x20, 0x0A, 0x1A, 0x8B, 0x67, 0x01};
  for (const xp3::Layout layout : kLayouts) {
    SCOPED_TRACE(Describe(layout));
    const Bytes archive = xp3::WriteArchive(entries, layout);
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), archive.begin()));
    const std::size_t indexAt = LastBlockAt(archive);
    const bool zlib = layout.index == xp3::IndexEncoding::kZlib;
    EXPECT_EQ(archive.at(indexAt), zlib ? 1 : 0);
    // The last block's stored size has to reach exactly to the end of the file, so nothing may
    // follow the index.
    EXPECT_EQ(ReadLe(archive, indexAt + 1, 8), archive.size() - indexAt - (zlib ? 17 : 9));

    const Bytes index = IndexOf(archive);
    // The running offset proves that the segments lie back to back in entry order: it starts where
    // the header ends, grows by each stored size and must finish at the last index block.
    std::size_t expectedOffset = layout.header == xp3::Header::kCushion ? 0x28 : 19;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      const xp3::Entry& entry = entries[i];
      SCOPED_TRACE(entry.name);
      ASSERT_NE(SubChunkAt(index, "info", i), std::string::npos);
      const std::size_t info = SubChunkAt(index, "info", i) + 12;
      const std::size_t segm = SubChunkAt(index, "segm", i) + 12;
      const std::size_t adlr = SubChunkAt(index, "adlr", i) + 12;
      // The body is one record of 4 + 8 + 8 + 8 = 28 bytes, so the writer gives an entry a single
      // segment. Its flags of 1 mean zlib, for the empty entry too.
      EXPECT_EQ(ReadLe(index, segm - 8, 8), 28u);
      EXPECT_EQ(ReadLe(index, segm, 4), 1u);
      const std::size_t offset = ReadLe(index, segm + 4, 8);
      const std::size_t original = ReadLe(index, segm + 12, 8);
      const std::size_t stored = ReadLe(index, segm + 20, 8);
      EXPECT_EQ(offset, expectedOffset);
      expectedOffset += stored;
      EXPECT_EQ(original, entry.data.size());
      EXPECT_EQ(Inflate(archive.data() + offset, stored, original), entry.data);
      // The checksum covers the content before compression. For the empty entry it is 1, the value
      // Adler-32 starts from.
      EXPECT_EQ(ReadLe(index, adlr, 4), adler32(1, entry.data.data(), entry.data.size()));

      EXPECT_EQ(ReadLe(index, info, 4), 0u);
      EXPECT_EQ(ReadLe(index, info + 4, 8), original);
      EXPECT_EQ(ReadLe(index, info + 12, 8), stored);
      const std::size_t units = ReadLe(index, info + 20, 2);
      // The fixed part of an info body is 4 + 8 + 8 + 2 = 22 bytes, and a name unit takes two
      // more: first.ks with its 8 units gives 38. The name has no terminator counted in the size.
      EXPECT_EQ(ReadLe(index, info - 8, 8), 22 + 2 * units);
      EXPECT_EQ(xp3::Utf16LeToUtf8(&index[info + 22], units), entry.name);
    }
    EXPECT_EQ(expectedOffset, indexAt);
  }
}

// The limit is 32767 units, the largest number in 15 bits. The names are plain ASCII, so a
// character is one unit and the lengths 32767 and 32768 stand on the two sides of the edge.
TEST(Xp3Write, RefusesNamesItCannotStore) {
  EXPECT_THROW(xp3::WriteArchive({{"", Ascii("x")}}), std::invalid_argument);
  EXPECT_THROW(xp3::WriteArchive({{std::string(32768, 'a'), Ascii("x")}}), std::invalid_argument);
  EXPECT_EQ(Check(xp3::WriteArchive({{std::string(32767, 'a'), Ascii("x")}})).fault, "");
}

// Archives built here field by field, for the layouts our writer never makes.
Bytes Le(std::uint64_t value, int count) {
  Bytes out(count);
  WriteLe(out, 0, value, count);
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The size counts the body alone, without the 12 bytes of tag and size. The tag must be four
// characters long, which is not checked here; any other length would shift what follows it.
Bytes Chunk(std::string_view tag, const Bytes& body) {
  return Cat({Ascii(tag), Le(body.size(), 8), body});
}

// One size is written for both the original and the stored field. Cases with zlib segments use it
// too and are accepted, so the checker does not hold the stored size in info against the segments.
// The name is widened byte by byte and must be ASCII.
Bytes Info(std::string_view name, std::uint64_t size, std::uint32_t flags = 0) {
  Bytes utf16;
  for (char c : name) utf16.insert(utf16.end(), {static_cast<std::uint8_t>(c), 0});
  return Chunk("info", Cat({Le(flags, 4), Le(size, 8), Le(size, 8), Le(name.size(), 2), utf16}));
}

// Segm writes the members one after another in this order, 28 bytes a record, so padding inside
// the struct does not matter. For a raw segment the stored size has no effect: accepted cases put
// 0 and 12345 there.
struct Segment {
  std::uint32_t flags;  // 0 raw, 1 zlib
  std::uint64_t offset;
  std::uint64_t original;
  std::uint64_t stored;
};

Bytes Segm(const std::vector<Segment>& segments) {
  Bytes body;
  for (const Segment& s : segments) {
    body = Cat({body, Le(s.flags, 4), Le(s.offset, 8), Le(s.original, 8), Le(s.stored, 8)});
  }
  return Chunk("segm", body);
}

// A value of 0 stands for a checksum that was not recorded. The checker then accepts the content
// unchecked and lists the entry in withoutAdler.
Bytes Adlr(std::uint32_t value) { return Chunk("adlr", Le(value, 4)); }

// The checksum is that of an entry's full inflated content, its segments joined in index order,
// and not of the stored bytes.
std::uint32_t AdlerOf(const Bytes& data) {
  return static_cast<std::uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
}

struct Block {
  Bytes chunks;
  bool zlib;
};

// The 11-byte signature and the 8-byte index pointer come first.
constexpr std::uint64_t kDataAt = 19;

// The signature, the first index pointer, `data` from byte 19, then `blocks` in order, each but
// the last flagged to continue and followed by the pointer to the next, then `after`.
Bytes Archive(const Bytes& data, const std::vector<Block>& blocks, const Bytes& after = {}) {
  // The first block follows the data directly, which is where the pointer leads. In the signature
  // literal the escape for 8B ends before the letter g, which is no hex digit, so g gives its own
  // byte 0x67.
  Bytes archive = Cat({Ascii("XP3\r\n \n\x1A\x8Bg\x01"), Le(kDataAt + data.size(), 8), data});
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    // A zlib block that is not the last gets 0x81, a raw one 0x80.
    const std::uint8_t flag = (block.zlib ? 1 : 0) | (i + 1 < blocks.size() ? 0x80 : 0);
    const Bytes body = block.zlib ? Compress(block.chunks) : block.chunks;
    archive = Cat({archive, Bytes{flag}, Le(body.size(), 8)});
    // Only a zlib block carries a second size, the inflated one; a raw block's body starts right
    // after the first.
    if (block.zlib) archive = Cat({archive, Le(block.chunks.size(), 8)});
    archive = Cat({archive, body});
    // The pointer has to lead past itself. If the archive is 100 bytes long here, the pointer
    // fills bytes 100 to 107 and holds 108.
    if (i + 1 < blocks.size()) archive = Cat({archive, Le(archive.size() + 8, 8)});
  }
  return Cat({archive, after});
}

// The data area of a hand-built archive: Put returns where a piece lands in the file.
struct Data {
  Bytes bytes;
  std::uint64_t Put(const Bytes& piece) {
    // Taken before the insert, so it is the piece's first byte. The first Put returns 19, and
    // after the 46 bytes of kScene the next returns 65. The positions hold as long as these bytes
    // go to Archive whole and unchanged.
    const std::uint64_t at = kDataAt + bytes.size();
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return at;
  }
};

const Bytes kScene = Ascii("*start|\r\n[cm]\r\nThe wind crossed the moor.[p]\r\n");
const Bytes kTune = Pattern(5000);

struct Accepted {
  const char* what;
  Bytes archive;
  std::vector<xp3::Entry> entries;  // as read, in index order
  std::vector<std::string> withoutAdler;
};

std::vector<Accepted> AcceptedArchives() {
  // ReadsArchivesFromFiles picks the case at index 5, the chain of three blocks, and expects kTune
  // in its second entry. A case put in ahead of that one would break it, so new cases belong after
  // it.
  std::vector<Accepted> cases;
  const Bytes sceneZ = Compress(kScene);
  const Bytes tuneZ = Compress(kTune);
  const Bytes head(kTune.begin(), kTune.begin() + 1000);
  const Bytes tail(kTune.begin() + 1000, kTune.end());
  {
    Data data;
    const std::uint64_t scene = data.Put(kScene);
    // The stored size is 0 while the original size is right: the length of a raw segment is taken
    // from the latter.
    cases.push_back({"a raw segment",
                     Archive(data.bytes, {{Chunk("File", Cat({Info("scene.ks", kScene.size()),
                                                              Segm({{0, scene, kScene.size(), 0}}),
                                                              Adlr(AdlerOf(kScene))})),
                                           true}}),
                     {{"scene.ks", kScene}},
                     {}});
  }
  {
    // The entry's second part lies first in the file; its first part is raw, the rest zlib.
    Data data;
    const Bytes tailZ = Compress(tail);
    // The tail goes to byte 19 and the head behind it, while the index names the head first. A
    // single pass over the file thus meets the second part before the first, and must still get
    // content and Adler-32 in the order of the index.
    const std::uint64_t tailAt = data.Put(tailZ);
    const std::uint64_t headAt = data.Put(head);
    cases.push_back(
        {"segments out of file order, raw and zlib",
         Archive(data.bytes, {{Chunk("File", Cat({Info("tune.bin", kTune.size()),
                                                  Segm({{0, headAt, head.size(), 12345},
                                                        {1, tailAt, tail.size(), tailZ.size()}}),
                                                  Adlr(AdlerOf(kTune))})),
                               false}}),
         {{"tune.bin", kTune}},
         {}});
  }
  {
    // Two entries read one stored segment, and a third reads the signature itself.
    Data data;
    const std::uint64_t tune = data.Put(tuneZ);
    const Bytes signature(Ascii("XP3\r\n \n\x1A\x8Bg\x01"));
    const Bytes file1 =
        Chunk("File", Cat({Info("a.bin", kTune.size()),
                           Segm({{1, tune, kTune.size(), tuneZ.size()}}), Adlr(AdlerOf(kTune))}));
    const Bytes file2 =
        Chunk("File", Cat({Info("b.bin", kTune.size()),
                           Segm({{1, tune, kTune.size(), tuneZ.size()}}), Adlr(AdlerOf(kTune))}));
    // Offset 0 with 11 bytes lies outside the data area. A segment may point anywhere in the file,
    // so the single pass has to keep hold of the header too.
    const Bytes file3 =
        Chunk("File", Cat({Info("mark", 11), Segm({{0, 0, 11, 11}}), Adlr(AdlerOf(signature))}));
    cases.push_back({"shared segments, one in the header",
                     Archive(data.bytes, {{Cat({file1, file2, file3}), true}}),
                     {{"a.bin", kTune}, {"b.bin", kTune}, {"mark", signature}},
                     {}});
  }
  {
    // Sub-chunks in any order, a time chunk, an unknown one, a second info the engine never
    // reaches, the protected flag, and top-level chunks other than File around it.
    Data data;
    const std::uint64_t scene = data.Put(sceneZ);
    // The checksum comes before the segments and the segments before the name, so a checker that
    // acted on sub-chunks as they come would fail here. The second info states another name and a
    // size of 3; if it counted, both the name and the size comparison would go wrong.
    const Bytes file =
        Chunk("File", Cat({Chunk("time", Le(0x01D9A0B0C0D0E0F0, 8)), Adlr(AdlerOf(kScene)),
                           Segm({{1, scene, kScene.size(), sceneZ.size()}}),
                           Info("scene.ks", kScene.size(), 0x80000000u), Chunk("xtra", Ascii("?")),
                           Info("other.ks", 3)}));
    cases.push_back(
        {"time, unknown and repeated chunks, protected flag",
         Archive(data.bytes,
                 {{Cat({Chunk("Hnfn", Ascii("hash table")), file, Chunk("neko", {})}), true}}),
         {{"scene.ks", kScene}},
         {}});
  }
  {
    Data data;
    const std::uint64_t scene = data.Put(sceneZ);
    const std::uint64_t tune = data.Put(tuneZ);
    // The two entries differ in their checksum field: scene.ks has 0 and must be listed, tune.bin
    // has its true value and must not.
    cases.push_back(
        {"Adler-32 not recorded",
         Archive(
             data.bytes,
             {{Cat({Chunk("File", Cat({Info("scene.ks", kScene.size()),
                                       Segm({{1, scene, kScene.size(), sceneZ.size()}}), Adlr(0)})),
                    Chunk("File", Cat({Info("tune.bin", kTune.size()),
                                       Segm({{1, tune, kTune.size(), tuneZ.size()}}),
                                       Adlr(AdlerOf(kTune))}))}),
               true}}),
         {{"scene.ks", kScene}, {"tune.bin", kTune}},
         {"scene.ks"}});
  }
  {
    // Three blocks chained by the continue flag, raw and zlib, then bytes the engine never
    // reads; so are bytes after a segment's zlib stream and after its last whole record.
    Data data;
    const std::uint64_t scene = data.Put(sceneZ);
    const std::uint64_t tune = data.Put(tuneZ);
    const std::uint64_t bare = data.Put(head);
    // The recorded stored size takes in three bytes more than the stream. They are the first bytes
    // of the raw piece put after it, so the segment stays inside the file.
    Bytes oddSegm = Segm({{1, tune, kTune.size(), tuneZ.size() + 3}});
    oddSegm.insert(oddSegm.end(), {7, 7, 7});
    // Chunk wrote the size before the three bytes were added, so it is set again to 31, at byte 4
    // after the tag. That holds one whole record of 28, and the remaining 3 make no second one.
    WriteLe(oddSegm, 4, 28 + 3, 8);
    Bytes archive = Archive(
        data.bytes,
        {{Chunk("File",
                Cat({Info("scene.ks", kScene.size()),
                     Segm({{1, scene, kScene.size(), sceneZ.size()}}), Adlr(AdlerOf(kScene))})),
          false},
         {Chunk("File", Cat({Info("tune.bin", kTune.size()), oddSegm, Adlr(AdlerOf(kTune))})),
          true},
         {Chunk("File", Cat({Info("head.bin", head.size()), Segm({{0, bare, head.size(), 0}}),
                             Adlr(AdlerOf(head))})),
          false}},
        Ascii("trailing bytes the engine never reads"));
    cases.push_back({"an index chain of three blocks, data after the index",
                     archive,
                     {{"scene.ks", kScene}, {"tune.bin", kTune}, {"head.bin", head}},
                     {}});
  }
  {
    // A program file with an archive bound in it at a 16-byte boundary: the engine reads it,
    // its offsets counted from the archive's start.
    const Bytes archive = xp3::WriteArchive({{"scene.ks", kScene}});
    Bytes program = Ascii("MZ");
    // 4096 + 32 = 4128 bytes is 258 times 16, so the archive starts on a 16-byte boundary. The
    // archive is appended as it was written, without any change to its pointers.
    program.resize(4096 + 32, 0x90);
    cases.push_back(
        {"bound into a program file", Cat({program, archive}), {{"scene.ks", kScene}}, {}});
  }
  return cases;
}

TEST(Xp3Check, AcceptsWhatTheEngineReads) {
  for (const Accepted& c : AcceptedArchives()) {
    SCOPED_TRACE(c.what);
    std::vector<xp3::Entry> read;
    const xp3::CheckReport report = Check(c.archive, &read);
    ASSERT_EQ(report.fault, "");
    EXPECT_EQ(report.entries, c.entries.size());
    EXPECT_EQ(report.withoutAdler, c.withoutAdler);
    ASSERT_EQ(read.size(), c.entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].name, c.entries[i].name);
      EXPECT_EQ(read[i].data, c.entries[i].data) << c.entries[i].name;
    }
  }
}

// The report is filled by hand, without an archive, so the wording is tested alone. Seven names
// are given and the note quotes the first five, which leaves the 2 more at its end. The note on
// the bound archive comes first.
TEST(Xp3Check, NotesWhatTheBuildShouldSay) {
  xp3::CheckReport report;
  report.entries = 9;
  EXPECT_TRUE(xp3::ReportNotes(report).empty());
  report.withoutAdler = {"a.ks", "b.ks", "c.ks", "d.ks", "e.ks", "f.ks", "g.ks"};
  report.boundAt = 4128;
  const std::vector<std::string> notes = xp3::ReportNotes(report);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("bound into a program file at byte 4128"), std::string::npos) << notes[0];
  EXPECT_EQ(notes[1].find("7 of 9 entries record no Adler-32"), 0u) << notes[1];
  EXPECT_NE(notes[1].find("\"a.ks\", \"b.ks\", \"c.ks\", \"d.ks\", \"e.ks\" and 2 more"),
            std::string::npos)
      << notes[1];
}

// The file reader gives the same verdict and contents as the memory one.
TEST(Xp3Check, ReadsArchivesFromFiles) {
  // A copy is taken because the list of cases is a temporary that is gone after this line.
  const Accepted chain = AcceptedArchives().at(5);
  const std::string path = ::testing::TempDir() + "xp3_check_file.xp3";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(chain.archive.data(), 1, chain.archive.size(), file), chain.archive.size());
  // Closing writes out what is still buffered; the source opened next would otherwise see a
  // shorter file.
  std::fclose(file);
  xp3::FileSource source(path);
  ASSERT_TRUE(source.IsOpen());
  EXPECT_EQ(source.Size(), chain.archive.size());
  std::vector<xp3::Entry> read;
  EXPECT_EQ(xp3::CheckArchive(source, &read).fault, "");
  ASSERT_EQ(read.size(), chain.entries.size());
  EXPECT_EQ(read[1].data, kTune);
  std::remove(path.c_str());
  EXPECT_FALSE(xp3::FileSource(path).IsOpen());
}

TEST(Xp3Check, RefusesEveryCutOffArchive) {
  const std::vector<xp3::Entry> entries = {{"scene.ks", kScene}, {"empty", {}}};
  for (const xp3::Layout layout : kLayouts) {
    SCOPED_TRACE(Describe(layout));
    const Bytes archive = xp3::WriteArchive(entries, layout);
    ASSERT_EQ(Check(archive).fault, "");
    // The index lies at the end, so even a cut of a single byte damages it, while short cuts leave
    // not even a signature. Size 0 is included, and the full size, already found sound, is not.
    // The entries are kept tiny because the work grows with the square of the length.
    for (std::size_t size = 0; size < archive.size(); ++size) {
      const Bytes cut(archive.begin(), archive.begin() + size);
      EXPECT_NE(Check(cut).fault, "") << "cut to " << size << " bytes";
    }
  }
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  std::vector<std::string> expected;  // each must appear in the message
};

void ExpectFaults(const Bytes& sound, const std::vector<Damage>& cases) {
  // With the undamaged archive shown to pass, a fault found below comes from the damage alone.
  ASSERT_EQ(Check(sound).fault, "");
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = sound;
    c.apply(damaged);
    // An edit that changed nothing would test nothing. A failure here returns from this function,
    // so the cases after it are not tried.
    ASSERT_NE(damaged, sound);
    const std::string message = Check(damaged).fault;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // The parts are looked up one by one, so their order in the message is not checked.
    for (const std::string& part : c.expected) {
      EXPECT_NE(message.find(part), std::string::npos) << "message: " << message;
    }
  }
}

// Adds `delta` to an entry's original size both in its info and in its segment.
std::function<void(Bytes&)> BumpOriginalSize(int file, std::int64_t delta) {
  // Changing one of the two sizes would be caught as a difference between info and segments.
  // Moving both together gets past that comparison, so that the size limit or the inflating is
  // what finds the fault.
  return [=](Bytes& archive) {
    BumpIndexField("info", file, 4, delta)(archive);
    BumpIndexField("segm", file, 12, delta)(archive);
  };
}

TEST(Xp3Check, NamesTheFault) {
  const Bytes sound = xp3::WriteArchive(SmallEntries());
  const std::size_t indexAt = IndexOffset(sound);
  // The positions come from the sound archive and are used by the lambdas on a damaged copy. That
  // works because the copy starts out equal and the edits in place do not move the data.
  const std::size_t secondAt = SegmentValue(sound, 1, 4);
  const std::size_t secondStored = SegmentValue(sound, 1, 20);
  const std::string second = "entry \"second.bin\"";
  // Made as a 64-bit number, since shifting a plain int by 31 does not fit in its positive range.
  const std::int64_t two31 = std::int64_t{1} << 31;

  ExpectFaults(
      sound,
      {
          {"signature", [](Bytes& a) { a[3] ^= 0xFF; }, {"bad signature"}},
          {"a program file without an archive",
           [](Bytes& a) {
             // The change also destroys the start of the signature, so the search through the
             // supposed program finds no archive in it.
             a[0] = 'M';
             a[1] = 'Z';
           },
           {"program file (MZ) with no archive bound in it"}},
          {"index pointer past the end",
           [](Bytes& a) { WriteLe(a, 11, a.size() + 5, 8); },
           {"index pointer at byte 11", "past the end of the file"}},
          {"unknown index encoding",
           [&](Bytes& a) { a[indexAt] = 2; },
           {"index block at byte " + std::to_string(indexAt), "unknown encoding 2 (flag 0x02)"}},
          {"index size beyond 32 bits",
           [&](Bytes& a) { WriteLe(a, indexAt + 1, std::uint64_t{1} << 32, 8); },
           {"index block", "does not fit in 32 bits"}},
          {"index longer than the file",
           [&](Bytes& a) { WriteLe(a, indexAt + 1, ReadLe(a, indexAt + 1, 8) + 1, 8); },
           {"index block", "runs past the end of the file"}},
          {"index stream corrupt", [](Bytes& a) { a.back() ^= 0x55; }, {"does not inflate"}},
          {"index stream cut short",
           [&](Bytes& a) {
             // The stated size and the file both lose one byte. The block still fits the file
             // exactly, so the fault shows in the inflating and not as a block that runs past the
             // end.
             WriteLe(a, indexAt + 1, ReadLe(a, indexAt + 1, 8) - 1, 8);
             a.pop_back();
           },
           {"does not inflate", "cut short"}},
          {"index shorter than stated",
           [&](Bytes& a) { WriteLe(a, indexAt + 9, ReadLe(a, indexAt + 9, 8) + 1, 8); },
           {"inflates to", "not the stated"}},
          {"index longer than stated",
           [&](Bytes& a) { WriteLe(a, indexAt + 9, ReadLe(a, indexAt + 9, 8) - 1, 8); },
           {"inflates to more than the stated"}},
          {"continued index without the next pointer",
           [&](Bytes& a) { a[indexAt] |= 0x80; },
           {"index pointer at byte " + std::to_string(sound.size()), "cut off"}},
          {"chunk header cut off",
           [](Bytes& a) { EditIndex(a, [](Bytes& index) { index.resize(index.size() + 5); }); },
           {"chunk header cut off"}},
          {"File chunk past the index",
           [](Bytes& a) {
             EditIndex(a, [](Bytes& index) {
               // Entry 3 has its info as the first sub-chunk, so 12 bytes back is the head of the
               // File chunk itself, whose size field is at 4. As this is the last chunk of the
               // index, one byte more already runs past it.
               const std::size_t file = SubChunkAt(index, "info", 3) - 12;
               WriteLe(index, file + 4, ReadLe(index, file + 4, 8) + 1, 8);
             });
           },
           {"chunk \"File\"", "runs past"}},
          {"chunk size the engine misreads",
           [](Bytes& a) {
             EditIndex(a, [](Bytes& index) {
               // The same step back to the head of the File chunk. The value 2^31 must be named as
               // such, ahead of the plainer fault that it also runs past the index.
               const std::size_t file = SubChunkAt(index, "info", 3) - 12;
               WriteLe(index, file + 4, std::uint64_t{1} << 31, 8);
             });
           },
           {"chunk \"File\"", "2147483648 is 2^31 or more"}},
          {"info past its File",
           BumpIndexField("info", 1, -8, 200),
           {"File chunk #2", "\"info\"", "runs past"}},
          {"no info", RenameSubChunk("info", 1), {"File chunk #2", "no info chunk"}},
          {"name longer than the engine reads",
           BumpIndexField("info", 1, 20, 0x8000 - 10, 2),
           {"File chunk #2", "name of 32768 UTF-16 units"}},
          {"name past its info chunk",
           BumpIndexField("info", 1, 20, 1, 2),
           {"File chunk #2", "name runs past its info chunk"}},
          {"no segm", RenameSubChunk("segm", 1), {second, "no segm chunk"}},
          {"no adlr", RenameSubChunk("adlr", 1), {second, "no adlr chunk"}},
          {"unknown segment method",
           BumpIndexField("segm", 1, 0, 1, 4),
           {second, "segment 1 has unknown method 2", "refuses the whole archive"}},
          {"info size differs from the segment's",
           BumpIndexField("info", 1, 4, 1),
           {second, "info records 70001 bytes, its segments hold 70000"}},
          {"size the engine misreads",
           BumpOriginalSize(1, two31),
           {second, "size " + std::to_string(70000 + two31) + " is 2^31 or more"}},
          {"segment size the engine misreads",
           BumpIndexField("segm", 1, 12, two31),
           {second, "segment 1: size", "2^31 or more"}},
          {"segment offset the engine misreads",
           BumpIndexField("segm", 1, 4, two31),
           {second, "segment 1: offset", "2^31 or more"}},
          {"segment past the file",
           BumpIndexField("segm", 1, 20, 1 << 20),
           {second, "segment 1 (byte " + std::to_string(secondAt), "past the end of the file"}},
          {"segment data corrupt",
           [&](Bytes& a) { a[secondAt + secondStored - 1] ^= 0x55; },
           {second, "segment 1 does not inflate"}},
          {"segment stream longer than recorded",
           BumpIndexField("segm", 1, 20, -1),
           {second, "segment 1 does not inflate", "cut short"}},
          {"segment shorter than recorded",
           BumpOriginalSize(1, 1),
           {second, "segment 1 inflates to 70000 bytes, not the recorded 70001"}},
          {"segment longer than recorded",
           BumpOriginalSize(1, -1),
           {second, "segment 1 inflates to more than the recorded 69999 bytes"}},
          {"Adler-32", BumpIndexField("adlr", 1, 0, 1, 4), {second, "Adler-32 mismatch"}},
      });
}

// Faults of layouts our writer never makes, in archives built here.
TEST(Xp3Check, NamesTheFaultOfHandBuiltArchives) {
  Data data;
  const std::uint64_t scene = data.Put(kScene);
  const Bytes info = Info("scene.ks", kScene.size());
  const Bytes segm = Segm({{0, scene, kScene.size(), kScene.size()}});
  const Bytes adlr = Adlr(AdlerOf(kScene));
  // The block is raw, so the damaged chunks stand in the file as they are built.
  const auto single = [&](const Bytes& file) {
    return Archive(data.bytes, {{Chunk("File", file), false}});
  };
  // One raw block whose continue flag leads back to itself.
  Bytes loop = Archive(data.bytes, {{Chunk("File", Cat({info, segm, adlr})), false}});
  // The block sits at 19 + 46 = 65 and ends the file. Once its continue flag is set, the 8 bytes
  // appended below are read as the next pointer, and they lead to 65 again.
  const std::size_t blockAt = IndexOffset(loop);
  loop[blockAt] |= 0x80;
  loop = Cat({loop, Le(blockAt, 8)});

  // The bodies that are too short miss their least size by one byte: 27 of 28 for a segment
  // record, 21 of 22 for info and 3 of 4 for adlr.
  const struct {
    const char* what;
    Bytes archive;
    std::vector<std::string> expected;
  } cases[] = {
      {"no entries", Archive(data.bytes, {{Chunk("Hnfn", Ascii("names")), true}}), {"no entries"}},
      {"no blocks at all but the cushion",
       Archive(data.bytes, {{{}, false}, {{}, true}}),
       {"no entries"}},
      {"an entry without segments",
       single(Cat({info, Chunk("segm", {}), adlr})),
       {"entry \"scene.ks\": no segments", "crashes"}},
      {"a segm too short for one record",
       single(Cat({info, Chunk("segm", Le(0, 27)), adlr})),
       {"entry \"scene.ks\": no segments"}},
      {"info too short",
       single(Cat({Chunk("info", Le(0, 21)), segm, adlr})),
       {"info chunk too short"}},
      {"adlr too short",
       single(Cat({info, segm, Chunk("adlr", Le(0, 3))})),
       {"adlr chunk too short"}},
      {"raw segment past the end of the file",
       single(Cat({Info("scene.ks", 4096), Segm({{0, scene, 4096, 0}}), adlr})),
       {"segment 1 (byte " + std::to_string(scene) + ", 4096 bytes)", "past the end of the file"}},
      {"index blocks in a loop",
       loop,
       {"leads back to the index block at byte " + std::to_string(blockAt)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = Check(c.archive).fault;
    for (const std::string& part : c.expected) {
      EXPECT_NE(message.find(part), std::string::npos) << "message: " << message;
    }
  }
}

// Entries whose zlib segments start at one place, with other stored sizes (what follows a stream's
// end is ignored), all reaching past the first piece the one pass reads: more than it inflates
// side by side, so that some are read before it, with the same report.
TEST(Xp3Check, ReadsManySegmentsThatShareBytesInOnePass) {
  const Bytes content = Pattern(1536 << 10);
  const Bytes stream = xp3::Deflate(content.data(), content.size(), 0);
  constexpr int kEntries = 80;
  Data data;
  const std::uint64_t at = data.Put(stream);
  // The zero bytes make room behind the stream. Entry i records i bytes more than the stream has,
  // up to 79, and without this room the last ones would run past the data.
  data.Put(Bytes(kEntries, 0));
  // The first round is sound; in the second the last entry alone has a wrong checksum. The report
  // then has to name that entry, which shows that the 79 before it passed and that the order of
  // the index is kept.
  for (const std::uint32_t lastAdler : {AdlerOf(content), AdlerOf(content) + 1}) {
    Bytes files;
    for (int i = 0; i < kEntries; ++i) {
      const std::uint32_t adler = i + 1 == kEntries ? lastAdler : AdlerOf(content);
      // The differing stored sizes keep these segments from being one and the same segment read 80
      // times.
      const Bytes file =
          Chunk("File", Cat({Info("part" + std::to_string(i), content.size()),
                             Segm({{1, at, content.size(), stream.size() + i}}), Adlr(adler)}));
      files.insert(files.end(), file.begin(), file.end());
    }
    const xp3::CheckReport report = Check(Archive(data.bytes, {{files, true}}));
    if (lastAdler == AdlerOf(content)) {
      EXPECT_EQ(report.fault, "");
      EXPECT_EQ(report.entries, static_cast<std::uint64_t>(kEntries));
    } else {
      // rfind with position 0 tests for a beginning: the result is 0 only if the message starts
      // with this text.
      EXPECT_EQ(report.fault.rfind(
                    "entry \"part" + std::to_string(kEntries - 1) + "\": Adler-32 mismatch", 0),
                0u)
          << report.fault;
    }
  }
}

// Sizes no zlib stream can inflate to, and work out of proportion to the archive, are refused
// before they are inflated or read.
TEST(Xp3Check, KeepsItsWorkInProportionToTheArchive) {
  constexpr std::uint64_t kRatio = 1032;  // deflate's best: bytes given for each byte stored
  const Bytes sound = xp3::WriteArchive(SmallEntries());
  const std::size_t indexAt = IndexOffset(sound);
  const std::uint64_t indexStored = ReadLe(sound, indexAt + 1, 8);
  const std::uint64_t secondStored = SegmentValue(sound, 1, 20);
  const std::string second = "entry \"second.bin\"";
  const auto stateIndexSize = [&](std::uint64_t size) {
    // The size is copied into the returned function, as the parameter is gone by the time
    // ExpectFaults calls it.
    return [=](Bytes& a) { WriteLe(a, indexAt + 9, size, 8); };
  };
  const auto recordSecondSize = [&](std::uint64_t size) {
    // The entry already records 70000 bytes, so the difference added to that gives exactly the
    // size asked for. The cases come in pairs: one byte over the ratio is refused by arithmetic,
    // while the ratio itself is let through and fails in the inflating.
    return BumpOriginalSize(1, static_cast<std::int64_t>(size) - 70000);
  };
  ExpectFaults(
      sound,
      {
          {"an index stated larger than its stream can inflate to",
           stateIndexSize(kRatio * indexStored + 1),
           {"index block at byte " + std::to_string(indexAt) + ": the stated " +
            std::to_string(kRatio * indexStored + 1) + " bytes cannot come from " +
            std::to_string(indexStored) + " bytes of zlib stream"}},
          {"an index stated as large as its stream could inflate to",
           stateIndexSize(kRatio * indexStored),
           {"index block at byte " + std::to_string(indexAt) + " inflates to", "not the stated"}},
          {"a segment recorded larger than its stream can inflate to",
           recordSecondSize(kRatio * secondStored + 1),
           {second + ": segment 1: the recorded " + std::to_string(kRatio * secondStored + 1) +
            " bytes cannot come from " + std::to_string(secondStored) + " bytes of zlib stream"}},
          {"a segment recorded as large as its stream could inflate to",
           recordSecondSize(kRatio * secondStored),
           {second + ": segment 1 inflates to 70000 bytes, not the recorded"}},
      });

  // Entries that share one segment: it is inflated once, not once for each (16 GiB in all).
  {
    const Bytes zeros(16 << 20, 0);
    const Bytes zerosZ = Compress(zeros);
    Data data;
    const std::uint64_t at = data.Put(zerosZ);
    const Bytes adler = Adlr(AdlerOf(zeros));
    Bytes files;
    // The names differ and the segment records are identical, which is what lets the check use one
    // result for them all.
    for (int i = 0; i < 1024; ++i) {
      const Bytes file = Chunk("File", Cat({Info("zeros" + std::to_string(i), zeros.size()),
                                            Segm({{1, at, zeros.size(), zerosZ.size()}}), adler}));
      files.insert(files.end(), file.begin(), file.end());
    }
    const xp3::CheckReport report = Check(Archive(data.bytes, {{files, true}}));
    EXPECT_EQ(report.fault, "");
    EXPECT_EQ(report.entries, 1024u);
  }
  // Raw segments that overlap, each nearly the whole file: reading them all would take thousands
  // of times the archive's size, so the check stops once it passes 1033 times that and 1 MiB.
  {
    Data data;
    const std::uint64_t at = data.Put(Pattern(63000));
    Bytes files;
    // The offsets go up by one byte, so no two segments are the same and none can be shared. The
    // last one ends at 3999 + 59000 = 62999 bytes into the 63000. The checksums are left out
    // because the check is meant to stop long before the end.
    for (int i = 0; i < 4000; ++i) {
      const Bytes file = Chunk("File", Cat({Info("part" + std::to_string(i), 59000),
                                            Segm({{0, at + i, 59000, 0}}), Adlr(0)}));
      files.insert(files.end(), file.begin(), file.end());
    }
    const Bytes archive = Archive(data.bytes, {{files, true}});
    const std::uint64_t budget = (kRatio + 1) * archive.size() + (1 << 20);
    // The index's own bytes count too, as read and as inflated.
    const std::uint64_t indexRead = ReadLe(archive, IndexOffset(archive) + 1, 8);
    // After the index's own bytes, the rest of the budget holds this many whole segments. Numbers
    // start at 0, so the entry with that number is the first to go over: with 150000 bytes left,
    // part0 and part1 take 118000 and part2 would reach 177000.
    const std::uint64_t stopsAt = (budget - indexRead - files.size()) / 59000;
    // If the budget held all 4000 segments, there would be no entry for the message to name.
    ASSERT_LT(stopsAt, 4000u);
    const std::string message = Check(archive).fault;
    EXPECT_EQ(message, "entry \"part" + std::to_string(stopsAt) +
                           "\": segment 1: would take what the check inflates and reads past " +
                           std::to_string(budget) + " bytes, more than an archive of " +
                           std::to_string(archive.size()) +
                           " bytes holds unless its segments overlap");
  }
}

// The stand-in's entries, after the checker has passed it.
std::vector<xp3::Entry> StandinEntries(std::uint64_t size, Bytes* archive) {
  EXPECT_EQ(xp3::MakeStandin(size, archive), "");
  EXPECT_EQ(archive->size(), size);
  std::vector<xp3::Entry> entries;
  EXPECT_EQ(Check(*archive, &entries).fault, "");
  return entries;
}

// Returns a pointer into the caller's vector, good for as long as that vector lives and is not
// changed, or null if no name matches exactly. Callers assert on null before they use it.
const xp3::Entry* Named(const std::vector<xp3::Entry>& entries, std::string_view name) {
  for (const xp3::Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

TEST(Xp3Standin, MakesEverySizeJustAboveTheSmallest) {
  const std::uint64_t smallest = xp3::StandinMinSize();
  // 300 sizes in a row show that no length is out of reach, which could happen if the padding grew
  // in steps.
  for (std::uint64_t size = smallest; size < smallest + 300; ++size) {
    Bytes archive;
    ASSERT_EQ(xp3::MakeStandin(size, &archive), "") << size;
    ASSERT_EQ(archive.size(), size);
    ASSERT_EQ(Check(archive).fault, "") << size;
  }
}

TEST(Xp3Standin, RefusesSizesOutOfRange) {
  const std::uint64_t smallest = xp3::StandinMinSize();
  Bytes archive;
  // The same vector goes to both refused calls and has to be empty at the end, so a refusal must
  // leave no partial archive behind.
  const std::string below = xp3::MakeStandin(smallest - 1, &archive);
  EXPECT_NE(below.find("below the smallest stand-in (" + std::to_string(smallest)),
            std::string::npos)
      << below;
  EXPECT_NE(xp3::MakeStandin(xp3::kMaxStandinSize + 1, &archive).find("above the largest"),
            std::string::npos);
  EXPECT_TRUE(archive.empty());
}

TEST(Xp3Standin, HasExactSizeAndIsTheSameEveryRun) {
  const std::uint64_t smallest = xp3::StandinMinSize();
  // Beside the smallest size plus some padding, the list has two neighbours, 49151 and 49152, to
  // catch a slip of one byte between them, and the size that the build asks for.
  for (const std::uint64_t size : {smallest + 4321, smallest + 49151, smallest + 49152,
                                   std::uint64_t{1234567}, kThisGameArchiveSize}) {
    SCOPED_TRACE(size);
    Bytes first;
    Bytes second;
    const std::vector<xp3::Entry> entries = StandinEntries(size, &first);
    // The entries of the second run are not needed; the call fills the second archive for the
    // comparison and has it checked as well.
    StandinEntries(size, &second);
    EXPECT_TRUE(first == second);
    EXPECT_NE(Named(entries, "data000.bin"), nullptr);
    for (const xp3::Entry& entry : entries) {
      // Matches names that begin with data, the filler entries, which must stay under 1 MiB
      // (1048576 bytes).
      if (entry.name.rfind("data", 0) == 0) {
        EXPECT_LT(entry.data.size(), 1u << 20) << entry.name;
      }
    }
  }
}

TEST(Xp3Standin, CarriesRealLookingDemoEntries) {
  Bytes archive;
  const std::vector<xp3::Entry> entries = StandinEntries(kThisGameArchiveSize, &archive);

  const xp3::Entry* scenario = Named(entries, "first.ks");
  ASSERT_NE(scenario, nullptr);
  ASSERT_GE(scenario->data.size(), 2u);
  EXPECT_EQ(scenario->data[0], 0xFF);
  EXPECT_EQ(scenario->data[1], 0xFE);
  const std::string scenarioText = Utf8Of(scenario->data, 2);
  for (const char* line :
       {u8"*start|序章\r\n", "\r\n[cm]\r\n", "@bg storage=moor_dusk", "[p]\r\n"}) {
    EXPECT_NE(scenarioText.find(line), std::string::npos) << line;
  }

  // The chapter the scenario jumps to, with the label its second choice leads to.
  EXPECT_NE(scenarioText.find("@jump storage=chapter1.ks target=*alone\r\n"), std::string::npos);
  const xp3::Entry* chapter = Named(entries, "chapter1.ks");
  ASSERT_NE(chapter, nullptr);
  ASSERT_GE(chapter->data.size(), 2u);
  EXPECT_EQ(chapter->data[0], 0xFF);
  EXPECT_EQ(chapter->data[1], 0xFE);
  const std::string chapterText = Utf8Of(chapter->data, 2);
  for (const char* line : {u8"*start|第一章\r\n", u8"*alone|独自一人\r\n", "[p]\r\n"}) {
    EXPECT_NE(chapterText.find(line), std::string::npos) << line;
  }

  // As a patch archive that the engine uses: every entry at the root, where the engine looks for
  // a patch's files, and no startup.tjs, which it never runs from a patch.
  for (const xp3::Entry& entry : entries) {
    // Both kinds of slash are looked for, as either could separate a folder from a name.
    EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
    EXPECT_NE(xp3::EngineNameKey(entry.name), "startup.tjs");
  }

  const xp3::Entry* version = Named(entries, "version.rpf");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version->data.begin(), version->data.end()).rfind("patch 1.0\r\n", 0), 0u);

  // Filler must not shrink under compression, or the archive would not look like game data.
  const xp3::Entry* filler = Named(entries, "data000.bin");
  ASSERT_NE(filler, nullptr);
  // Even zlib's highest level makes the filler longer, since data without patterns is stored as it
  // is and the stream's header, block heads and checksum come on top.
  EXPECT_GT(Compress(filler->data).size(), filler->data.size());
}

TEST(Xp3Standin, TitleLogoIsAWellFormedPng) {
  Bytes archive;
  const std::vector<xp3::Entry> entries = StandinEntries(xp3::StandinMinSize(), &archive);
  const xp3::Entry* logo = Named(entries, "title_logo.png");
  ASSERT_NE(logo, nullptr);
  const Bytes& png = logo->data;
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

  std::vector<std::string> types;
  Bytes idat;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  for (std::size_t pos = 8; pos < png.size();) {
    const std::uint32_t length = ReadBe32(png, pos);
    // A chunk has 12 bytes around its data: length, type and checksum, four each. This has to hold
    // before the type, the checksum and the data are read below.
    ASSERT_LE(pos + 12 + length, png.size());
    const std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
    types.push_back(type);
    // The checksum covers the type and the data but not the length, hence the start at pos + 4 and
    // the 4 added to the length. It is stored right behind the data.
    EXPECT_EQ(ReadBe32(png, pos + 8 + length), crc32(0, &png[pos + 4], 4 + length)) << type;
    if (type == "IHDR") {
      ASSERT_EQ(length, 13u);
      width = ReadBe32(png, pos + 8);
      height = ReadBe32(png, pos + 12);
      EXPECT_EQ(png[pos + 16], 8);  // bit depth
      EXPECT_EQ(png[pos + 17], 2);  // RGB
    }
    if (type == "IDAT")
      idat.insert(idat.end(), png.begin() + pos + 8, png.begin() + pos + 8 + length);
    pos += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 32u);
  // A row is one filter byte and three bytes a pixel, 1 + 64 * 3 = 193, so 32 rows must inflate to
  // exactly 6176 bytes.
  const Bytes rows = Inflate(idat.data(), idat.size(), height * (1 + width * 3));
  // The first byte of a row names its filter; 0 means the pixels are stored unfiltered.
  for (std::uint32_t y = 0; y < height; ++y) EXPECT_EQ(rows[y * (1 + width * 3)], 0) << y;
}

}  // namespace

namespace {
const Bytes kXp3Signature = {'X', 'P', '3', '\r', '\n', ' ', '\n', 0x1A, 0x8B, 0x67, 0x01};

// zlib's stream of `size` zero bytes, made piece by piece so that no buffer of that size is held.
Bytes DeflatedZeros(std::uint64_t size) {
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  const Bytes zeros(1 << 20);
  Bytes out, piece(1 << 16);
  // Runs until the last piece has been handed over and also taken in, since deflate may leave
  // input behind when the output buffer is full.
  for (std::uint64_t left = size; left > 0 || stream.avail_in > 0;) {
    if (stream.avail_in == 0) {
      const auto take = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
      // zlib's input pointer is not const by default. deflate only reads through it, and one block
      // of zeros serves again for every piece.
      stream.next_in = const_cast<Bytef*>(zeros.data());
      stream.avail_in = take;
      left -= take;
    }
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    deflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), piece.data(), stream.next_out);
  }
  int status;
  // With Z_FINISH, deflate returns Z_OK as long as more output is waiting and Z_STREAM_END when
  // the stream is complete, so the loop empties the buffer until then.
  do {
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    status = deflate(&stream, Z_FINISH);
    out.insert(out.end(), piece.data(), stream.next_out);
  } while (status == Z_OK);
  deflateEnd(&stream);
  return out;
}

// How many bytes a zlib stream inflates to, counted without keeping them.
std::uint64_t InflatedSize(const Bytes& stream) {
  z_stream inflater{};
  inflateInit(&inflater);
  inflater.next_in = const_cast<Bytef*>(stream.data());
  inflater.avail_in = static_cast<uInt>(stream.size());
  Bytes piece(1 << 20);
  std::uint64_t total = 0;
  int status;
  // The input is handed over whole and the same output buffer is used again, so memory stays at 1
  // MiB whatever the stream holds. An error ends the loop as well, and the total is then less than
  // the caller expects.
  do {
    inflater.next_out = piece.data();
    inflater.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&inflater, Z_NO_FLUSH);
    total += piece.size() - inflater.avail_out;
  } while (status == Z_OK);
  inflateEnd(&inflater);
  return total;
}

// An archive of one zlib index block that states it inflates to `stated` bytes.
Bytes ZlibIndexArchive(const Bytes& stream, std::uint64_t stated) {
  // The index pointer holds 19, right behind itself, as there is no data, which is why the
  // expected messages name byte 19. The stated size is written as given and need not match the
  // stream.
  return Cat({kXp3Signature, Le(19, 8), Le(xp3::kIndexZlib, 1), Le(stream.size(), 8), Le(stated, 8),
              stream});
}
}  // namespace

// A small archive whose index inflates to a gigabyte would take the 32-bit release program's
// memory: an index is refused past 64 MiB before anything of it is inflated.
TEST(Xp3Check, RefusesAnIndexThatInflatesPastWhatItMayTake) {
  const std::uint64_t gigabyte = std::uint64_t{1} << 30;
  const Bytes bomb = DeflatedZeros(gigabyte);
  ASSERT_LT(bomb.size(), 2u << 20);
  // The stated size is shown to be true. The refusal below can then come only from how large it
  // is, and not from a mismatch with the stream.
  ASSERT_EQ(InflatedSize(bomb), gigabyte) << "the stream is a real bomb";
  EXPECT_EQ(Check(ZlibIndexArchive(bomb, gigabyte)).fault,
            "index block at byte 19: states it inflates to 1073741824 bytes, over the 67108864 "
            "(64 MiB) an index may take");

  // At the limit the block is inflated, and judged by what it holds.
  const std::uint64_t limit = std::uint64_t{64} << 20;
  const Bytes atLimit = DeflatedZeros(limit);
  const std::string fault = Check(ZlibIndexArchive(atLimit, limit)).fault;
  EXPECT_EQ(fault.find("64 MiB"), std::string::npos) << fault;
  EXPECT_NE(fault, "") << "zeros are no index";
  // This file ends after the block's 9-byte head, at 28 bytes. The limit must be reported before
  // the missing body is noticed, and it holds for a raw index as for a zlib one.
  EXPECT_EQ(Check(Cat({kXp3Signature, Le(19, 8), Le(xp3::kIndexRaw, 1), Le(limit + 1, 8)})).fault,
            "index block at byte 19: holds 67108865 bytes, over the 67108864 (64 MiB) an index may "
            "take");
}

// A file named as the archive that is something else is told as what it is.
TEST(Xp3Check, SaysWhatAFileWithoutTheSignatureIs) {
  const auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  // Literals with zero bytes inside are given a length, because a string_view made from a bare
  // literal ends at the first zero. The JPEG and PNG ones have none, so they come down to 4 and 8
  // bytes, and those must be enough to tell them. In the unknown cases the message shows at most
  // four bytes, and three when the file has no more.
  const struct {
    const char* what;
    Bytes file;
    std::string fault;
  } cases[] = {
      {"ZIP", bytes(std::string_view("PK\3\4\24\0\0\0\10\0patch.xp3", 19)),
       "not an XP3 archive but a ZIP archive: unpack it and name the .xp3 inside"},
      {"empty ZIP", bytes(std::string_view("PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22)),
       "not an XP3 archive but an empty ZIP archive"},
      {"7z", bytes(std::string_view("7z\xBC\xAF\x27\x1C\0\4", 8)),
       "not an XP3 archive but a 7z archive: unpack it and name the .xp3 inside"},
      {"RAR", bytes(std::string_view("Rar!\x1A\x07\x01\0", 8)),
       "not an XP3 archive but a RAR archive: unpack it and name the .xp3 inside"},
      {"shortcut", bytes(std::string_view("L\0\0\0\1\x14\2\0\0\0\0\0\xC0\0\0\0", 16)),
       "not an XP3 archive but a Windows shortcut (.lnk): name the file it leads to instead"},
      {"JPEG", bytes("\xFF\xD8\xFF\xE0\0\x10JFIF"), "not an XP3 archive but a JPEG picture"},
      {"PNG", bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), "not an XP3 archive but a PNG picture"},
      {"a program", bytes(std::string_view("MZ\x90\0\3\0\0\0\4\0\0\0", 12)),
       "a program file (MZ) with no archive bound in it"},
      {"text", bytes("just some text\n"),
       "not an XP3 archive (bad signature: it starts with 0x6a 0x75 0x73 0x74)"},
      {"shorter than the signature", bytes("XP3"),
       "not an XP3 archive (bad signature: it starts with 0x58 0x50 0x33)"},
      {"empty", {}, "an empty file, not an XP3 archive"},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.file).fault, c.fault) << c.what;
}
