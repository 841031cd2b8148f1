/*
 * Takes an .ico file apart in memory and checks it on the way. ReadIconFile goes through the
 * header, the directory, a search for overlapping images, the images themselves and last the sizes
 * that must be present. PngFault or DibFault compares each image with its directory entry and
 * returns a phrase that completes "image 3 ...". The result is built in a local and moved out only
 * at the end, so a failed read leaves the caller's icon as it was.
 */
#include "checks/icon_file.h"

#include <algorithm>
#include <cstring>

#include "format/little_endian.h"

namespace {

constexpr std::size_t kHeaderSize = 6, kEntrySize = 16, kBitmapInfoHeaderSize = 40;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Indexing does no range check, so callers of this and the next two readers must first make sure
// that the bytes are there.
std::uint16_t Word(const ByteVector& bytes, std::size_t at) {
  return ReadLittleEndian16(&bytes[at]);
}

std::uint32_t Dword(const ByteVector& bytes, std::size_t at) {
  return ReadLittleEndian32(&bytes[at]);
}

// PNG stores its numbers big-endian, unlike the rest of an icon. The top byte is widened to
// unsigned before the shift, as 0x80 and above would reach the sign bit of an int.
std::uint32_t BigEndianDword(const ByteVector& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
         bytes[at + 3];
}

std::string Dimensions(long long width, long long height) {
  return std::to_string(width) + "×" + std::to_string(height);
}

bool IsPng(const ByteVector& data) {
  return data.size() >= sizeof kPngSignature &&
         std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// Whether PNG allows this bit depth for this colour type.
bool PngAllows(int colourType, int depth) {
  switch (colourType) {
    case 0:  // greyscale
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // greyscale with alpha
    case 6:  // RGBA
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// What is wrong with a PNG image against its directory entry; empty when nothing is. Its bit count
// is left alone: Windows decodes any PNG to 32 bits, and icon tools write 32 for PNGs of fewer.
std::string PngFault(const IconImage& image) {
  // The 33 bytes are the signature (8), the chunk's length (4) and type (4), IHDR's data (13) and
  // its checksum (4). With them present, every fixed offset read below is inside the image.
  const ByteVector& png = image.data;
  // The signature, then IHDR: length, type, width, height, depth, colour type and the rest.
  if (png.size() < 33 || BigEndianDword(png, 8) != 13 || std::memcmp(&png[12], "IHDR", 4) != 0) {
    return "is a PNG without its IHDR header";
  }
  const std::uint32_t width = BigEndianDword(png, 16), height = BigEndianDword(png, 20);
  if (width != static_cast<std::uint32_t>(image.width) ||
      height != static_cast<std::uint32_t>(image.height)) {
    return "is a PNG of " + Dimensions(width, height) + ", its directory entry says " +
           Dimensions(image.width, image.height);
  }
  const int depth = png[24], colourType = png[25];
  if (!PngAllows(colourType, depth)) {
    return "is a PNG of colour type " + std::to_string(colourType) + " with bit depth " +
           std::to_string(depth) + ", which PNG does not allow";
  }
  return {};
}

// What is wrong with a bitmap image against its directory entry; empty when nothing is.
std::string DibFault(const IconImage& image) {
  // The size test comes first and covers all the fixed offsets read below. The first field is the
  // header's own size, so bitmaps with a longer, later header are refused too.
  const ByteVector& dib = image.data;
  if (dib.size() < kBitmapInfoHeaderSize || Dword(dib, 0) != kBitmapInfoHeaderSize) {
    return "is neither a PNG nor a bitmap starting with a BITMAPINFOHEADER";
  }
  // Read as signed, because a bitmap stored top to bottom has a negative height; it then fails the
  // comparison. An entry of 32×32 needs a bitmap of 32×64.
  const auto width = static_cast<std::int32_t>(Dword(dib, 4));
  const auto height = static_cast<std::int32_t>(Dword(dib, 8));
  const std::uint16_t planes = Word(dib, 12), bits = Word(dib, 14);
  const std::uint32_t compression = Dword(dib, 16), coloursUsed = Dword(dib, 32);
  // A bitmap's height counts the AND mask's rows below the colour rows.
  if (width != image.width || height != 2 * image.height) {
    return "is a bitmap of " + Dimensions(width, height) + ", its directory entry needs " +
           Dimensions(image.width, 2 * image.height) + " (height doubled for the mask)";
  }
  if (planes != 1) return "is a bitmap of " + std::to_string(planes) + " planes, 1 expected";
  // An entry that leaves its bit count at 0 cannot pass: a bitmap that also says 0 is caught by
  // the next test.
  if (bits != image.bitCount) {
    return "is a bitmap of " + std::to_string(bits) + " bits per pixel, its directory entry says " +
           std::to_string(image.bitCount);
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "is a bitmap of " + std::to_string(bits) + " bits per pixel, which bitmaps do not allow";
  }
  if (compression != 0) {
    return "is a compressed bitmap (compression " + std::to_string(compression) +
           "), an uncompressed one expected";
  }
  // 16 colours for 4 bits and 256 for 8. Above 8 bits the size is 0, so a bitmap there that claims
  // any palette colours is refused.
  const std::uint64_t paletteSize = bits <= 8 ? 1u << bits : 0;
  if (coloursUsed > paletteSize) {
    return "is a bitmap whose palette of " + std::to_string(coloursUsed) + " colours exceeds " +
           std::to_string(paletteSize);
  }
  // A count of 0 stands for the full palette of that depth.
  const std::uint64_t colours = coloursUsed != 0 ? coloursUsed : paletteSize;
  const std::uint64_t rows = static_cast<std::uint64_t>(image.height);
  // Rows of both the colour part and the mask are padded to a multiple of 4 bytes: 24 bits at
  // width 17 make 51 bytes, stored as 52.
  const std::uint64_t colourRowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t maskRowBytes = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  // For 32×32 at 4 bits: 40 + 4 × 16 + (16 + 4) × 32 = 744 bytes. This is a minimum; an entry
  // holding more passes.
  const std::uint64_t needed =
      kBitmapInfoHeaderSize + 4 * colours + (colourRowBytes + maskRowBytes) * rows;
  if (needed > dib.size()) {
    return "is a bitmap that needs " + std::to_string(needed) + " bytes, its entry holds " +
           std::to_string(dib.size());
  }
  return {};
}

// The bytes of one image in the file, with `end` one past the last. The index survives sorting, so
// that a fault can name the image.
struct Span {
  std::uint64_t begin, end;
  std::size_t image;  // its index in the directory
};

}  // namespace

bool ReadIconFile(const ByteVector& bytes, IconFile* icon, std::string* fault) {
  if (bytes.size() < kHeaderSize) {
    *fault = "is not an .ico file (too short for an icon header)";
    return false;
  }
  // Type 1 is an icon; a cursor file has the same layout with type 2.
  const std::uint16_t reserved = Word(bytes, 0), type = Word(bytes, 2), count = Word(bytes, 4);
  if (reserved != 0 || type != 1) {
    *fault = "is not an .ico file (its header says type " + std::to_string(type) +
             " with reserved field " + std::to_string(reserved) + ", 1 and 0 expected)";
    return false;
  }
  if (count == 0) {
    *fault = "holds no images";
    return false;
  }
  // The first offset an image may start at: 38 for two images.
  const std::size_t directoryEnd = kHeaderSize + kEntrySize * count;
  if (directoryEnd > bytes.size()) {
    *fault = "is cut short: its directory of " + std::to_string(count) +
             " images runs past the end of the file";
    return false;
  }
  // The directory first: images inside the file and apart, so that copying them takes no more
  // than the file's bytes.
  IconFile read;
  std::vector<Span> spans;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + kEntrySize * i;
    const std::string name = "image " + std::to_string(i + 1) + " ";
    IconImage image;
    image.width = bytes[entry] != 0 ? bytes[entry] : 256;
    image.height = bytes[entry + 1] != 0 ? bytes[entry + 1] : 256;
    image.colourCount = bytes[entry + 2];
    image.planes = Word(bytes, entry + 4);
    image.bitCount = Word(bytes, entry + 6);
    // Held in 64 bits so that offset + size cannot wrap round and slip past the range check.
    const std::uint64_t size = Dword(bytes, entry + 8), offset = Dword(bytes, entry + 12);
    if (size == 0 || offset < directoryEnd || offset + size > bytes.size()) {
      *fault = name + "(bytes " + std::to_string(offset) + " to " + std::to_string(offset + size) +
               ") lies outside the file's " + std::to_string(bytes.size()) + " bytes of images";
      return false;
    }
    // Icon editors write 0 or 1 planes in the directory; anything else is not an icon's entry.
    if (image.planes > 1) {
      *fault = name + "has " + std::to_string(image.planes) + " planes in its directory entry";
      return false;
    }
    spans.push_back({offset, offset + size, i});
    read.images.push_back(std::move(image));
  }
  // A sorted copy, as the later pass needs `spans` in directory order to match `read.images`.
  std::vector<Span> inFileOrder = spans;
  std::stable_sort(inFileOrder.begin(), inFileOrder.end(),
                   [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < inFileOrder.size(); ++i) {
    // In order of their starts, comparing neighbours is enough: if any two images overlap, some
    // neighbouring pair does. Images that merely touch pass, but two entries sharing the same
    // bytes do not.
    if (inFileOrder[i].begin < inFileOrder[i - 1].end) {
      // Lower number first, whatever their order in the file.
      const auto [first, second] = std::minmax(inFileOrder[i - 1].image, inFileOrder[i].image);
      *fault =
          "images " + std::to_string(first + 1) + " and " + std::to_string(second + 1) + " overlap";
      return false;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    IconImage& image = read.images[i];
    image.data.assign(bytes.begin() + spans[i].begin, bytes.begin() + spans[i].end);
    const std::string imageFault = IsPng(image.data) ? PngFault(image) : DibFault(image);
    if (!imageFault.empty()) {
      *fault = "image " + std::to_string(i + 1) + " " + imageFault;
      return false;
    }
  }
  // Any bit depth will do, and a PNG counts as much as a bitmap.
  for (const int side : {32, 16}) {
    const bool found = std::any_of(
        read.images.begin(), read.images.end(),
        [side](const IconImage& image) { return image.width == side && image.height == side; });
    if (!found) {
      *fault = "has no " + Dimensions(side, side) + " image";
      return false;
    }
  }
  *icon = std::move(read);
  return true;
}
