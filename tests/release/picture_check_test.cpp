#include "picture_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The small pictures in the data folder were made from app/background.jpg with ImageMagick
// (convert -strip -resize 96x72 -quality 85, and -interlace Plane, -sampling-factor 2x2,1x1,1x1,
// -colorspace Gray -type Grayscale or -colorspace CMYK), the long ones with convert -size 4097x16
// xc:#336699, and the arithmetic-coded one by rewriting the 4:4:4 one's coefficients with
// arith_code set, as jpegtran -arithmetic does.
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

TEST(PictureCheck, TakesWhatTheProgramDecodesAndSaysWhyNot) {
  const std::string png = "\x89PNG\r\n\x1a\n";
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
      {"PNG", ByteVector(png.begin(), png.end()), "not a JPEG picture (it starts with 0x89 0x50)",
       0, 0},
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
