// The XP3 tool: archives it writes, faults its checker names, and the exact-size stand-in.
#include "xp3.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using xp3::Bytes;

// Field access written here rather than taken from the library, so a shared mistake cannot hide.
std::uint64_t ReadLe(const Bytes& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

void WriteLe(Bytes& bytes, std::size_t at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadBe32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | bytes.at(at + i);
  return value;
}

Bytes Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected) {
  Bytes out(expected);
  uLongf length = expected;
  const int result = uncompress(out.data(), &length, data, size);
  EXPECT_EQ(result, Z_OK);
  EXPECT_EQ(length, expected);
  return out;
}

Bytes Compress(const Bytes& data) {
  Bytes out(compressBound(data.size()));
  uLongf length = out.size();
  EXPECT_EQ(compress2(out.data(), &length, data.data(), data.size(), 9), Z_OK);
  out.resize(length);
  return out;
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string Utf8Of(const Bytes& utf16le, std::size_t from) {
  return xp3::Utf16LeToUtf8(utf16le.data() + from, (utf16le.size() - from) / 2);
}

// Compressible but not trivially so, and longer than the 32 KiB deflate window.
Bytes Pattern(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * i / 7 + i) % 251);
  return out;
}

std::vector<xp3::Entry> SmallEntries() {
  return {{"first.ks", xp3::Utf16LeTextWithBom(u8"*start|序章\r\n[cm]\r\n晴香：你好。[p]\r\n")},
          {"second.bin", Pattern(70000)},
          {"empty.txt", {}},
          {"version.rpf", Ascii("patch 1.0\r\n")}};
}

std::size_t IndexOffset(const Bytes& archive) { return ReadLe(archive, 11, 8); }

Bytes IndexOf(const Bytes& archive) {
  const std::size_t at = IndexOffset(archive);
  return Inflate(archive.data() + at + 17, ReadLe(archive, at + 1, 8), ReadLe(archive, at + 9, 8));
}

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
  const Bytes index = IndexOf(archive);
  return ReadLe(index, SubChunkAt(index, "segm", file) + 12 + field, 8);
}

void EditIndex(Bytes& archive, const std::function<void(Bytes&)>& edit) {
  Bytes index = IndexOf(archive);
  edit(index);
  archive = WithIndex(archive, index);
}

// Adds `delta` to the `width`-byte field at `offset` in the body of sub-chunk `tag` of File chunk
// `file`; offset -8 is the chunk's own size field.
std::function<void(Bytes&)> BumpIndexField(const char* tag, int file, int offset,
                                           std::int64_t delta, int width = 8) {
  return [=](Bytes& archive) {
    EditIndex(archive, [&](Bytes& index) {
      const std::size_t at = SubChunkAt(index, tag, file) + 12 + offset;
      WriteLe(index, at, ReadLe(index, at, width) + delta, width);
    });
  };
}

std::function<void(Bytes&)> RenameSubChunk(const char* tag, int file) {
  return [=](Bytes& archive) {
    EditIndex(archive, [&](Bytes& index) { index.at(SubChunkAt(index, tag, file)) = 'x'; });
  };
}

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
  ASSERT_GE(withBom.size(), 2u);
  EXPECT_EQ(withBom[0], 0xFF);
  EXPECT_EQ(withBom[1], 0xFE);
  EXPECT_EQ(Utf8Of(withBom, 2), text);
}

TEST(Xp3Write, RoundTripsThroughTheChecker) {
  const std::vector<xp3::Entry> entries = SmallEntries();
  const Bytes archive = xp3::WriteArchive(entries);
  std::vector<xp3::Entry> read;
  ASSERT_EQ(xp3::CheckArchive(archive, &read), "");
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].data, entries[i].data) << entries[i].name;
  }
}

TEST(Xp3Write, LaysOutHeaderDataAndIndex) {
  const std::vector<xp3::Entry> entries = SmallEntries();
  const Bytes archive = xp3::WriteArchive(entries);
  const Bytes signature = {0x58, 0x50, 0x33, 0x0D, 0x0A, 0x20, 0x0A, 0x1A, 0x8B, 0x67, 0x01};
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), archive.begin()));
  const std::size_t indexAt = IndexOffset(archive);
  EXPECT_EQ(archive.at(indexAt), 1);
  EXPECT_EQ(ReadLe(archive, indexAt + 1, 8), archive.size() - indexAt - 17);

  const Bytes index = IndexOf(archive);
  std::size_t expectedOffset = 19;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const xp3::Entry& entry = entries[i];
    SCOPED_TRACE(entry.name);
    const std::size_t info = SubChunkAt(index, "info", i) + 12;
    const std::size_t segm = SubChunkAt(index, "segm", i) + 12;
    const std::size_t adlr = SubChunkAt(index, "adlr", i) + 12;
    ASSERT_NE(SubChunkAt(index, "info", i), std::string::npos);
    EXPECT_EQ(ReadLe(index, segm - 8, 8), 28u);
    EXPECT_EQ(ReadLe(index, segm, 4), 1u);
    const std::size_t offset = ReadLe(index, segm + 4, 8);
    const std::size_t original = ReadLe(index, segm + 12, 8);
    const std::size_t stored = ReadLe(index, segm + 20, 8);
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset += stored;
    EXPECT_EQ(original, entry.data.size());
    EXPECT_EQ(Inflate(archive.data() + offset, stored, original), entry.data);
    EXPECT_EQ(ReadLe(index, adlr, 4), adler32(1, entry.data.data(), entry.data.size()));

    EXPECT_EQ(ReadLe(index, info, 4), 0u);
    EXPECT_EQ(ReadLe(index, info + 4, 8), original);
    EXPECT_EQ(ReadLe(index, info + 12, 8), stored);
    const std::size_t units = ReadLe(index, info + 20, 2);
    EXPECT_EQ(ReadLe(index, info - 8, 8), 22 + 2 * units);
    EXPECT_EQ(xp3::Utf16LeToUtf8(&index[info + 22], units), entry.name);
  }
  EXPECT_EQ(expectedOffset, indexAt);
}

TEST(Xp3Write, RefusesNamesItCannotStore) {
  EXPECT_THROW(xp3::WriteArchive({{"", Ascii("x")}}), std::invalid_argument);
  EXPECT_THROW(xp3::WriteArchive({{std::string(70000, 'a'), Ascii("x")}}), std::invalid_argument);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  std::vector<std::string> expected;  // each must appear in the message
};

TEST(Xp3Check, NamesTheFault) {
  const Bytes sound = xp3::WriteArchive(SmallEntries());
  ASSERT_EQ(xp3::CheckArchive(sound), "");
  const std::size_t indexAt = IndexOffset(sound);
  const std::size_t secondAt = SegmentValue(sound, 1, 4);
  const std::size_t secondStored = SegmentValue(sound, 1, 20);
  const std::string second = "entry \"second.bin\"";

  const Damage cases[] = {
      {"signature", [](Bytes& a) { a[3] ^= 0xFF; }, {"bad signature"}},
      {"offset past the end",
       [](Bytes& a) { WriteLe(a, 11, a.size() + 5, 8); },
       {"index offset", "outside the file"}},
      {"offset into the header",
       [](Bytes& a) { WriteLe(a, 11, 4, 8); },
       {"index offset 4", "header"}},
      {"index flag", [&](Bytes& a) { a[indexAt] = 0; }, {"index flag is 0"}},
      {"compressed length short",
       [&](Bytes& a) { WriteLe(a, indexAt + 1, ReadLe(a, indexAt + 1, 8) - 1, 8); },
       {"index compressed length", "end of the file"}},
      {"bytes after the index",
       [](Bytes& a) { a.push_back(0); },
       {"index compressed length", "end of the file"}},
      {"index stream corrupt", [](Bytes& a) { a.back() ^= 0x55; }, {"index does not inflate"}},
      {"index length stated wrong",
       [&](Bytes& a) { WriteLe(a, indexAt + 9, ReadLe(a, indexAt + 9, 8) + 1, 8); },
       {"index inflates to", "not the stated"}},
      {"File chunk past the index",
       [](Bytes& a) {
         EditIndex(a, [](Bytes& index) {
           const std::size_t file = SubChunkAt(index, "info", 3) - 12;
           WriteLe(index, file + 4, ReadLe(index, file + 4, 8) + 1, 8);
         });
       },
       {"index: chunk \"File\"", "runs past"}},
      {"info past its File",
       BumpIndexField("info", 1, -8, 200),
       {"File chunk #2", "\"info\"", "runs past"}},
      {"no info", RenameSubChunk("info", 1), {"File chunk #2", "no info chunk"}},
      {"no segm", RenameSubChunk("segm", 1), {second, "no segm chunk"}},
      {"no adlr", RenameSubChunk("adlr", 1), {second, "no adlr chunk"}},
      {"segment in the header",
       BumpIndexField("segm", 1, 4, -static_cast<std::int64_t>(secondAt)),
       {second, "segment 1", "outside the entry data area"}},
      {"segment over the index",
       BumpIndexField("segm", 1, 4,
                      static_cast<std::int64_t>(indexAt - secondAt - secondStored + 1)),
       {second, "segment 1", "outside the entry data area"}},
      {"segment past the file",
       BumpIndexField("segm", 1, 20, 1 << 20),
       {second, "segment 1", "outside the file"}},
      {"segment data corrupt",
       [&](Bytes& a) { a[secondAt + secondStored - 1] ^= 0x55; },
       {second, "segment 1 does not inflate"}},
      {"segment shorter than recorded",
       BumpIndexField("segm", 1, 12, 1),
       {second, "segment 1 inflates to 70000 bytes, not the recorded 70001"}},
      {"segment longer than recorded",
       BumpIndexField("segm", 1, 12, -1),
       {second, "segment 1 inflates to", "not the recorded 69999"}},
      {"Adler-32", BumpIndexField("adlr", 1, 0, 1, 4), {second, "Adler-32 mismatch"}},
      {"info original size", BumpIndexField("info", 1, 4, 1), {second, "info sizes"}},
      {"info archived size", BumpIndexField("info", 1, 12, -1), {second, "info sizes"}},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = sound;
    c.apply(damaged);
    ASSERT_NE(damaged, sound);
    const std::string message = xp3::CheckArchive(damaged);
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    for (const std::string& part : c.expected) {
      EXPECT_NE(message.find(part), std::string::npos) << "message: " << message;
    }
  }
}

// The stand-in's entries, after the checker has passed it.
std::vector<xp3::Entry> StandinEntries(std::uint64_t size, Bytes* archive) {
  EXPECT_EQ(xp3::MakeStandin(size, archive), "");
  EXPECT_EQ(archive->size(), size);
  std::vector<xp3::Entry> entries;
  EXPECT_EQ(xp3::CheckArchive(*archive, &entries), "");
  return entries;
}

const xp3::Entry* Named(const std::vector<xp3::Entry>& entries, std::string_view name) {
  for (const xp3::Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

TEST(Xp3Standin, MakesEverySizeJustAboveTheSmallest) {
  const std::uint64_t smallest = xp3::StandinMinSize();
  for (std::uint64_t size = smallest; size < smallest + 300; ++size) {
    Bytes archive;
    ASSERT_EQ(xp3::MakeStandin(size, &archive), "") << size;
    ASSERT_EQ(archive.size(), size);
    ASSERT_EQ(xp3::CheckArchive(archive), "") << size;
  }
}

TEST(Xp3Standin, RefusesSizesOutOfRange) {
  const std::uint64_t smallest = xp3::StandinMinSize();
  Bytes archive;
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
  for (const std::uint64_t size : {smallest + 4321, smallest + 49151, smallest + 49152,
                                   std::uint64_t{1234567}, xp3::kDefaultStandinSize}) {
    SCOPED_TRACE(size);
    Bytes first;
    Bytes second;
    const std::vector<xp3::Entry> entries = StandinEntries(size, &first);
    StandinEntries(size, &second);
    EXPECT_TRUE(first == second);
    EXPECT_NE(Named(entries, "data000.bin"), nullptr);
    for (const xp3::Entry& entry : entries) {
      if (entry.name.rfind("data", 0) == 0) {
        EXPECT_LT(entry.data.size(), 1u << 20) << entry.name;
      }
    }
  }
}

TEST(Xp3Standin, CarriesRealLookingDemoEntries) {
  Bytes archive;
  const std::vector<xp3::Entry> entries = StandinEntries(xp3::kDefaultStandinSize, &archive);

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

  const xp3::Entry* startup = Named(entries, "startup.tjs");
  ASSERT_NE(startup, nullptr);
  ASSERT_GE(startup->data.size(), 2u);
  EXPECT_EQ(startup->data[0], 0xFF);
  EXPECT_EQ(startup->data[1], 0xFE);
  EXPECT_NE(Utf8Of(startup->data, 2).find("Scripts.execStorage(\"system/Initialize.tjs\");"),
            std::string::npos);

  const xp3::Entry* version = Named(entries, "version.rpf");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version->data.begin(), version->data.end()).rfind("patch 1.0\r\n", 0), 0u);

  // Filler must not shrink under compression, or the archive would not look like game data.
  const xp3::Entry* filler = Named(entries, "data000.bin");
  ASSERT_NE(filler, nullptr);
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
    ASSERT_LE(pos + 12 + length, png.size());
    const std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
    types.push_back(type);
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
  const Bytes rows = Inflate(idat.data(), idat.size(), height * (1 + width * 3));
  for (std::uint32_t y = 0; y < height; ++y) EXPECT_EQ(rows[y * (1 + width * 3)], 0) << y;
}

}  // namespace
