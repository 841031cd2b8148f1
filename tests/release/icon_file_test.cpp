// Reading an .ico: the images as stored, and a one-line fault for each way a file can be unsound.
#include "checks/icon_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// Little-endian, as .ico files store numbers. It overwrites bytes already there and never grows
// the vector, so `at + 1` must lie inside it.
void PutWord(ByteVector* bytes, std::size_t at, std::uint16_t value) {
  (*bytes)[at] = static_cast<std::uint8_t>(value);
  (*bytes)[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Low word first: 0x12345678 becomes 78 56 34 12.
void PutDword(ByteVector* bytes, std::size_t at, std::uint32_t value) {
  PutWord(bytes, at, static_cast<std::uint16_t>(value));
  PutWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t GetDword(const ByteVector& bytes, std::size_t at) {
  // A byte is promoted to int before a shift, so the top one is made unsigned first; 0x80 << 24
  // does not fit in an int.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A bitmap as icons store it: header, palette, colour rows, mask rows, each row DWORD-aligned.
ByteVector Dib(int side, int bits, std::uint32_t coloursUsed = 0) {
  // Up to 8 bits per pixel there is a palette, and a count of 0 means the full one: 4 bits give 16
  // colours, while Dib(16, 8, 20) has just 20. Deeper bitmaps have none.
  const std::size_t colours = bits <= 8 ? (coloursUsed != 0 ? coloursUsed : 1u << bits) : 0;
  // Rows are rounded up to whole 32-bit units. For 32 pixels of 4 bits, 128 bits make a colour row
  // of 16 bytes, and the mask row is 4 bytes, so the bitmap takes 40 + 64 + 20 * 32 = 744 bytes.
  const std::size_t colourRow = (side * bits + 31) / 32 * 4, maskRow = (side + 31) / 32 * 4;
  ByteVector dib(40 + 4 * colours + (colourRow + maskRow) * side);
  // A changing pattern rather than zeros, so data taken from a wrong offset does not compare
  // equal. The header stays zero apart from the fields set below, which leaves the compression
  // field at 0, uncompressed.
  for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<std::uint8_t>(i * 7 + bits);
  PutDword(&dib, 0, 40);
  PutDword(&dib, 4, side);
  // The header counts colour rows and mask rows together, so the height is twice the side.
  PutDword(&dib, 8, 2 * side);
  PutWord(&dib, 12, 1);
  PutWord(&dib, 14, bits);
  PutDword(&dib, 32, coloursUsed);
  return dib;
}

// The start of a PNG: signature, IHDR, and a few bytes standing for the rest.
ByteVector Png(std::uint32_t side, std::uint8_t depth, std::uint8_t colourType) {
  // Signature, chunk length and chunk name take 16 bytes, which puts the width at 16, the height
  // at 20, the depth at 24 and the colour type at 25; the fault cases below patch the last three
  // by these offsets.
  ByteVector png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG numbers are big-endian, unlike those of the .ico around them: 256 is written as 00 00 01
  // 00.
  for (const std::uint32_t value : {side, side}) {
    for (const int shift : {24, 16, 8, 0}) png.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  // The 1, 2, 3, 4 stand where the checksum of IHDR belongs and do not match it, so the sound
  // files here are accepted only while the reader leaves checksums alone.
  png.insert(png.end(), {depth, colourType, 0, 0, 0, 1, 2, 3, 4, 'I', 'D', 'A', 'T', 9, 9});
  return png;
}

// One directory entry with its image. The fields are free to contradict the data, as Ico writes
// them unchecked; the last two have defaults so that most entries can be written short.
struct Entry {
  int side;  // 256 is written as 0
  std::uint16_t bits;
  ByteVector data;
  std::uint8_t colours = 0;
  std::uint16_t planes = 1;
};

ByteVector Ico(const std::vector<Entry>& entries) {
  // Room for the whole directory comes first, so that the images appended in the loop start right
  // behind it.
  ByteVector ico(6 + 16 * entries.size());
  PutWord(&ico, 2, 1);
  PutWord(&ico, 4, static_cast<std::uint16_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 6 + 16 * i;
    // Width and height are one byte each, so 256 wraps to 0 and 48 stays 48.
    ico[at] = ico[at + 1] = static_cast<std::uint8_t>(entries[i].side % 256);
    ico[at + 2] = entries[i].colours;
    PutWord(&ico, at + 4, entries[i].planes);
    PutWord(&ico, at + 6, entries[i].bits);
    PutDword(&ico, at + 8, static_cast<std::uint32_t>(entries[i].data.size()));
    // The offset is the file's length before the image is appended, so this must come ahead of the
    // insert. With three entries the first image starts at 6 + 48 = 54. Images lie back to back in
    // directory order, so one byte more in an entry's size already overlaps the next image.
    PutDword(&ico, at + 12, static_cast<std::uint32_t>(ico.size()));
    ico.insert(ico.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return ico;
}

// A PNG 256×256, a 4-bit 32×32 with a 16-colour palette and a 32-bit 16×16.
std::vector<Entry> ThreeImages() {
  // The fault cases count on this order: the PNG is image 1, the palette bitmap image 2, and image
  // 3 ends the file.
  return {{256, 32, Png(256, 8, 6)}, {32, 4, Dib(32, 4), 16}, {16, 32, Dib(16, 32)}};
}

constexpr std::size_t kEntry2 = 6 + 16;  // the second directory entry, the 4-bit 32×32 bitmap

// Counts images from 0, while the fault messages count from 1: DataOffset(ico, 1) belongs to
// "image 2".
std::size_t DataOffset(const ByteVector& ico, std::size_t image) {
  return GetDword(ico, 6 + 16 * image + 12);
}

TEST(IconFile, ReadsEachImageAsStoredInDirectoryOrder) {
  // Covers a shortened palette, 0 planes in the directory and a PNG smaller than 256 pixels, all
  // of them sound. The stored side of 0 has to come back as 256.
  const std::vector<Entry> entries = {{16, 8, Dib(16, 8, 20), 0, 0},
                                      {256, 4, Png(256, 4, 3), 16},
                                      {32, 1, Dib(32, 1), 2},
                                      {32, 24, Dib(32, 24)},
                                      {48, 32, Png(48, 8, 6)}};
  IconFile icon;
  std::string fault;
  ASSERT_TRUE(ReadIconFile(Ico(entries), &icon, &fault)) << fault;
  ASSERT_EQ(icon.images.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const IconImage& image = icon.images[i];
    EXPECT_EQ(image.width, entries[i].side);
    EXPECT_EQ(image.height, entries[i].side);
    EXPECT_EQ(image.colourCount, entries[i].colours);
    EXPECT_EQ(image.planes, entries[i].planes);
    EXPECT_EQ(image.bitCount, entries[i].bits);
    EXPECT_EQ(image.data, entries[i].data);
  }
}

// The program's own icon and one ImageMagick wrote (convert -size 256x256 gradient:red-blue
// -define icon:auto-resize=256,32,16).
TEST(IconFile, ReadsIconsMadeByIconTools) {
  // Side and bit count of each image, in the order of the file's directory.
  const std::vector<std::tuple<const char*, std::vector<std::tuple<int, int>>>> files = {
      {TEST_DATA_DIR "/../../../app/program.ico",
       {{256, 4},
        {256, 8},
        {256, 32},
        {16, 4},
        {32, 4},
        {48, 4},
        {16, 8},
        {32, 8},
        {48, 8},
        {16, 32},
        {24, 32},
        {32, 32},
        {48, 32},
        {64, 32},
        {72, 32},
        {96, 32},
        {128, 32}}},
      {TEST_DATA_DIR "/icon-gradient.ico", {{256, 32}, {32, 32}, {16, 32}}},
  };
  for (const auto& [path, sizes] : files) {
    SCOPED_TRACE(path);
    ByteVector bytes;
    IconFile icon;
    std::string fault;
    ASSERT_TRUE(ReadFileBytes(path, kIconFileLimit, &bytes, &fault)) << fault;
    ASSERT_TRUE(ReadIconFile(bytes, &icon, &fault)) << fault;
    ASSERT_EQ(icon.images.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const auto [side, bits] = sizes[i];
      EXPECT_EQ(icon.images[i].width, side);
      EXPECT_EQ(icon.images[i].height, side);
      EXPECT_EQ(icon.images[i].bitCount, bits);
      // The expected bytes are cut from the file by its own directory, offset at 12 and size at 8
      // within the entry, so no copy of the images is needed here.
      const std::size_t offset = DataOffset(bytes, i);
      EXPECT_EQ(icon.images[i].data,
                ByteVector(bytes.begin() + offset,
                           bytes.begin() + offset + GetDword(bytes, 6 + 16 * i + 8)));
    }
  }
}

TEST(IconFile, AcceptsBitmapsHoldingExactlyTheBytesTheyNeed) {
  // Bit count and colours used; 0 stands for the full palette, which 8 bits with 256 names
  // outright, and 4 bits with 3 has a shorter one.
  for (const auto& [bits, coloursUsed] : std::vector<std::pair<int, std::uint32_t>>{
           {1, 0}, {4, 0}, {4, 3}, {8, 0}, {8, 256}, {16, 0}, {24, 0}, {32, 0}}) {
    SCOPED_TRACE(bits);
    IconFile icon;
    std::string fault;
    const ByteVector exact = Dib(16, bits, coloursUsed);
    // The 32×32 image is there because a file without one is refused; the bitmap under test
    // supplies the 16×16 one that is needed as well.
    std::vector<Entry> entries = {{32, 32, Dib(32, 32)},
                                  {16, static_cast<std::uint16_t>(bits), exact}};
    EXPECT_TRUE(ReadIconFile(Ico(entries), &icon, &fault)) << fault;
    // Ico writes the shortened length into the entry, so directory and file still agree and only
    // the bitmap is short. At 32 bits it needs 40 + (64 + 4) * 16 = 1128 bytes and its entry holds
    // 1127.
    entries[1].data.pop_back();
    EXPECT_FALSE(ReadIconFile(Ico(entries), &icon, &fault));
    EXPECT_EQ(fault, "image 2 is a bitmap that needs " + std::to_string(exact.size()) +
                         " bytes, its entry holds " + std::to_string(exact.size() - 1));
  }
}

// `spoil` changes a sound file in place, and `fault` is the whole message expected for it.
struct FaultCase {
  const char* what;
  std::function<void(ByteVector*)> spoil;
  std::string fault;
};

TEST(IconFile, NamesTheFaultOfAnUnsoundFile) {
  const ByteVector sound = Ico(ThreeImages());
  // The PNG starts at 54 and is 39 bytes long, so the bitmap starts at 93. The cases patch the
  // images themselves through these two offsets.
  const std::size_t bitmap = DataOffset(sound, 1), png = DataOffset(sound, 0);
  const std::string fileSize = std::to_string(sound.size());
  const std::string bitmapStart = std::to_string(bitmap);
  // Most cases break one field and leave the rest sound, so the message can be put down to that
  // field. In the PNG file case the signature is read as header words: 89 50 is 0x5089, or 20617,
  // and 4E 47 is 0x474E, or 18254.
  const std::vector<FaultCase> cases = {
      {"too short", [](ByteVector* ico) { ico->resize(5); },
       "is not an .ico file (too short for an icon header)"},
      {"a cursor", [](ByteVector* ico) { PutWord(ico, 2, 2); },
       "is not an .ico file (its header says type 2 with reserved field 0, 1 and 0 expected)"},
      {"reserved header field", [](ByteVector* ico) { PutWord(ico, 0, 1); },
       "is not an .ico file (its header says type 1 with reserved field 1, 1 and 0 expected)"},
      {"a PNG file", [](ByteVector* ico) { *ico = Png(32, 8, 6); },
       "is not an .ico file (its header says type 18254 with reserved field 20617, 1 and 0 "
       "expected)"},
      {"no images", [](ByteVector* ico) { PutWord(ico, 4, 0); }, "holds no images"},
      {"directory cut short", [](ByteVector* ico) { ico->resize(6 + 16 * 2 + 8); },
       "is cut short: its directory of 3 images runs past the end of the file"},
      {"image past the end", [](ByteVector* ico) { ico->pop_back(); },
       "image 3 (bytes " + std::to_string(DataOffset(sound, 2)) + " to " + fileSize +
           ") lies outside the file's " + std::to_string(sound.size() - 1) + " bytes of images"},
      {"image inside the directory", [](ByteVector* ico) { PutDword(ico, kEntry2 + 12, 40); },
       "image 2 (bytes 40 to " + std::to_string(40 + GetDword(sound, kEntry2 + 8)) +
           ") lies outside the file's " + fileSize + " bytes of images"},
      {"empty image", [](ByteVector* ico) { PutDword(ico, kEntry2 + 8, 0); },
       "image 2 (bytes " + bitmapStart + " to " + bitmapStart + ") lies outside the file's " +
           fileSize + " bytes of images"},
      {"images overlap",
       [](ByteVector* ico) { PutDword(ico, kEntry2 + 8, GetDword(*ico, kEntry2 + 8) + 1); },
       "images 2 and 3 overlap"},
      {"planes in the directory", [](ByteVector* ico) { PutWord(ico, kEntry2 + 4, 2); },
       "image 2 has 2 planes in its directory entry"},
      {"directory width", [](ByteVector* ico) { (*ico)[kEntry2] = 24; },
       "image 2 is a bitmap of 32×64, its directory entry needs 24×64 (height doubled for the "
       "mask)"},
      {"bitmap height not doubled", [=](ByteVector* ico) { PutDword(ico, bitmap + 8, 32); },
       "image 2 is a bitmap of 32×32, its directory entry needs 32×64 (height doubled for the "
       "mask)"},
      {"bitmap planes", [=](ByteVector* ico) { PutWord(ico, bitmap + 12, 0); },
       "image 2 is a bitmap of 0 planes, 1 expected"},
      {"directory bit count", [](ByteVector* ico) { PutWord(ico, kEntry2 + 6, 8); },
       "image 2 is a bitmap of 4 bits per pixel, its directory entry says 8"},
      {"bit count bitmaps lack",
       [=](ByteVector* ico) {
         // Directory and bitmap get the same wrong depth; changing one alone would be a
         // disagreement between them, which is the case above.
         PutWord(ico, kEntry2 + 6, 2);
         PutWord(ico, bitmap + 14, 2);
       },
       "image 2 is a bitmap of 2 bits per pixel, which bitmaps do not allow"},
      {"compressed bitmap", [=](ByteVector* ico) { PutDword(ico, bitmap + 16, 2); },
       "image 2 is a compressed bitmap (compression 2), an uncompressed one expected"},
      {"palette too large", [=](ByteVector* ico) { PutDword(ico, bitmap + 32, 17); },
       "image 2 is a bitmap whose palette of 17 colours exceeds 16"},
      {"core header", [=](ByteVector* ico) { PutDword(ico, bitmap, 12); },
       "image 2 is neither a PNG nor a bitmap starting with a BITMAPINFOHEADER"},
      {"too short for a bitmap header", [](ByteVector* ico) { PutDword(ico, kEntry2 + 8, 39); },
       "image 2 is neither a PNG nor a bitmap starting with a BITMAPINFOHEADER"},
      {"PNG without IHDR", [=](ByteVector* ico) { (*ico)[png + 12] = 'X'; },
       "image 1 is a PNG without its IHDR header"},
      {"PNG cut short", [](ByteVector* ico) { PutDword(ico, 6 + 8, 32); },
       "image 1 is a PNG without its IHDR header"},
      {"PNG size",
       [=](ByteVector* ico) {
         (*ico)[png + 22] = 0;
         (*ico)[png + 23] = 128;
       },
       "image 1 is a PNG of 256×128, its directory entry says 256×256"},
      {"PNG depth", [=](ByteVector* ico) { (*ico)[png + 24] = 4; },
       "image 1 is a PNG of colour type 6 with bit depth 4, which PNG does not allow"},
      {"PNG colour type", [=](ByteVector* ico) { (*ico)[png + 25] = 5; },
       "image 1 is a PNG of colour type 5 with bit depth 8, which PNG does not allow"},
  };
  for (const FaultCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh copy for each case, so that no damage carries over to the next.
    ByteVector ico = sound;
    test.spoil(&ico);
    IconFile icon;
    // One blank image beforehand tells an untouched result from one that was cleared (0 images) or
    // filled (3).
    icon.images.resize(1);
    std::string fault;
    EXPECT_FALSE(ReadIconFile(ico, &icon, &fault));
    EXPECT_EQ(fault, test.fault);
    EXPECT_EQ(icon.images.size(), 1u) << "the icon is left as it was";
  }
}

// 65535 entries of one sound 1 MiB image would be 64 GiB of copies; the overlap is found first.
TEST(IconFile, RefusesEntriesSharingAnImageBeforeCopyingThem) {
  // The largest number of images the 16-bit count in the header can state.
  constexpr std::size_t kEntries = 65535;
  ByteVector png = Png(256, 8, 6);
  // Pads the PNG to 1 MiB; Ico then records that size in the entry, so the image is sound taken by
  // itself.
  png.resize(1 << 20, 0x5A);
  ByteVector ico = Ico({{256, 32, png}});
  // Copied out before the insert below moves the contents of the vector.
  const ByteVector entry(ico.begin() + 6, ico.begin() + 6 + 16);
  // Opens a gap for the other entries between the first one and the image, which pushes the image
  // back to 6 + 16 * 65535 = 1048566.
  ico.insert(ico.begin() + 6 + 16, (kEntries - 1) * 16, 0);
  for (std::size_t i = 1; i < kEntries; ++i)
    std::copy(entry.begin(), entry.end(), &ico[6 + 16 * i]);
  PutWord(&ico, 4, kEntries);
  const std::uint32_t imageAt = static_cast<std::uint32_t>(6 + 16 * kEntries);
  // The copied entries still hold the old offset, 6 + 16 = 22, which now lies inside the
  // directory. Pointing them all at the moved image leaves the sharing as the fault to be found.
  for (std::size_t i = 0; i < kEntries; ++i) PutDword(&ico, 6 + 16 * i + 12, imageAt);
  IconFile icon;
  std::string fault;
  EXPECT_FALSE(ReadIconFile(ico, &icon, &fault));
  EXPECT_EQ(fault, "images 1 and 2 overlap");
}

// Both sizes are required, and when both are missing, as in the last case, the message names
// 32×32.
TEST(IconFile, NeedsA32And16PixelImage) {
  const std::vector<std::tuple<std::vector<Entry>, std::string>> cases = {
      {{{16, 32, Dib(16, 32)}, {48, 32, Dib(48, 32)}}, "has no 32×32 image"},
      {{{32, 32, Dib(32, 32)}, {256, 32, Png(256, 8, 6)}}, "has no 16×16 image"},
      {{{256, 32, Png(256, 8, 6)}}, "has no 32×32 image"},
  };
  for (const auto& [entries, expected] : cases) {
    IconFile icon;
    std::string fault;
    EXPECT_FALSE(ReadIconFile(Ico(entries), &icon, &fault));
    EXPECT_EQ(fault, expected);
  }
}

}  // namespace
