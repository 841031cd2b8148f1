#include "checks/picture_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The small pictures in the data folder were made from app/background.jpg with ImageMagick
// (convert -strip -resize 96x72 -quality 85, and -interlace Plane, -sampling-factor 2x2,1x1,1x1,
// -colorspace Gray -type Grayscale or -colorspace CMYK), the long ones with convert -size 4097x16
// xc:#336699, and the arithmetic-coded one by rewriting the 4:4:4 one's coefficients with
// arith_code set, as jpegtran -arithmetic does. The flat 64 × 64 ones of 1000 and 1001 scans were
// written by libjpeg with a scan script of one coefficient and one bit of precision a scan.
ByteVector Read(const std::string& path) {
  ByteVector bytes;
  std::string fault;
  EXPECT_TRUE(ReadFileBytes(path, kPictureFileLimit, &bytes, &fault)) << path << ": " << fault;
  return bytes;
}

ByteVector Picture(const std::string& name) { return Read(TEST_DATA_DIR "/" + name); }

const ByteVector& Background() {
  static const ByteVector background = Read(TEST_DATA_DIR "/../../../app/background.jpg");
  return background;
}

ByteVector Cut(const ByteVector& bytes, size_t size) {
  return ByteVector(bytes.begin(), bytes.begin() + size);
}

// The picture with its last scan (from its SOS marker to the end of the picture) repeated.
ByteVector RepeatLastScan(const ByteVector& jpeg, int times) {
  size_t sos = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  const ByteVector scan(jpeg.begin() + sos, jpeg.end() - 2);
  ByteVector out(jpeg.begin(), jpeg.end() - 2);
  for (int i = 0; i < times; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(PictureCheck, TakesWhatTheProgramDecodesAndSaysWhyNot) {
  const std::string png = "\x89PNG\r\n\x1a\n";
  const auto Bytes = [](const std::string& text) { return ByteVector(text.begin(), text.end()); };
  const std::string otherKind =
      " picture, not a JPEG: the picture must be a JPEG (save it as JPEG in a picture editor; a "
      "new extension alone does not change it)";
  const struct {
    std::string what;
    ByteVector jpeg;
    std::string fault;
    int width, height;
  } cases[] = {
      {"baseline 4:4:4", Background(), "", 600, 450},
      {"progressive", Picture("picture-progressive.jpg"), "", 96, 72},
      {"4:2:0 subsampled", Picture("picture-subsampled.jpg"), "", 96, 72},
      // libjpeg-turbo turns one channel into BGR.
      {"greyscale", Picture("picture-grey.jpg"), "", 96, 72},
      {"4096 wide", Picture("picture-widest.jpg"), "", 4096, 16},
      {"1000 scans", Picture("picture-1000-scans.jpg"), "", 64, 64},
      {"1001 scans", Picture("picture-1001-scans.jpg"),
       "a progressive JPEG of more than 1000 scans, which would take the program's decoder too "
       "long at every start: save it again",
       64, 64},
      // The decode stops at the first repeat rather than working through the rest.
      {"a scan repeated 100000 times", RepeatLastScan(Picture("picture-progressive.jpg"), 100000),
       "damaged: Inconsistent progression sequence for component 0 coefficient 1", 96, 72},
      {"CMYK", Picture("picture-cmyk.jpg"),
       "cannot be decoded: Unsupported color conversion request (its colours are CMYK: save it as "
       "RGB)",
       96, 72},
      // The system's libjpeg decodes it; the program's is built without arithmetic decoding.
      {"arithmetic-coded", Picture("picture-arithmetic.jpg"),
       "arithmetic-coded, which the program's decoder cannot read: save it with ordinary (Huffman) "
       "coding",
       96, 72},
      {"4097 wide", Picture("picture-wide.jpg"),
       "4097x16 pixels: the program takes at most 4096 on a side", 4097, 16},
      {"4097 tall", Picture("picture-tall.jpg"),
       "16x4097 pixels: the program takes at most 4096 on a side", 16, 4097},
      {"cut short", Cut(Background(), Background().size() / 2),
       "damaged: Premature end of JPEG file", 600, 450},
      {"cut inside its header", Cut(Background(), 100),
       "cannot be decoded: JPEG datastream contains no image", 0, 0},
      {"PNG", ByteVector(png.begin(), png.end()), "a PNG" + otherKind, 0, 0},
      {"GIF", Bytes("GIF89a\x01\x00\x01\x00"), "a GIF" + otherKind, 0, 0},
      {"BMP", Bytes("BM\x36\x00\x00\x00"), "a BMP" + otherKind, 0, 0},
      {"WebP", Bytes(std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16)), "a WebP" + otherKind, 0, 0},
      {"RIFF but no WebP", Bytes(std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
       "not a JPEG picture (it starts with 0x52 0x49): the picture must be a JPEG", 0, 0},
      {"text", Bytes("just text"),
       "not a JPEG picture (it starts with 0x6a 0x75): the picture must be a JPEG", 0, 0},
      {"empty", {}, "an empty file, not a JPEG picture", 0, 0},
  };
  for (const auto& c : cases) {
    int width = -1, height = -1;
    EXPECT_EQ(CheckPicture(c.jpeg, &width, &height), c.fault) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
  }
}

TEST(PictureCheck, SizeIsOptional) {
  EXPECT_EQ(CheckPicture(Background(), nullptr, nullptr), "");
  EXPECT_EQ(CheckPicture(Picture("picture-wide.jpg"), nullptr, nullptr),
            "4097x16 pixels: the program takes at most 4096 on a side");
}
}  // namespace
