// libjpeg's default error handler ends the process, so errors jump back here, as they do in the
// program (platform/graphics/picture.cpp); nothing with a destructor lives across the jump. So do
// the first warning past the header and a scan past the limit: either refuses the picture, so the
// decode stops there rather than working through what follows.
#include "checks/picture_check.h"

#include <setjmp.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "jpeglib.h"
// After jpeglib.h, which it needs.
#include "jerror.h"

namespace {
struct Decoding {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it leads back here
  jpeg_progress_mgr progress;
  jmp_buf back;
  char error[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];  // the first one
  int width, height;
  J_COLOR_SPACE colorSpace;
  bool arithmetic;
  bool headerRead;
  bool stoppedAtWarning;
  bool tooManyScans;
};

void JumpBack(j_common_ptr decoder) {
  auto decoding = reinterpret_cast<Decoding*>(decoder->err);
  decoder->err->format_message(decoder, decoding->error);
  longjmp(decoding->back, 1);
}

// Level -1 is a warning: corrupt data that libjpeg skips or fills in. Others are traces. Past the
// header, where the scans are, the first warning ends the decode.
void StopAtWarning(j_common_ptr decoder, int level) {
  auto decoding = reinterpret_cast<Decoding*>(decoder->err);
  if (level >= 0) return;
  if (decoding->manager.num_warnings++ == 0)
    decoder->err->format_message(decoder, decoding->warning);
  if (decoding->headerRead) {
    decoding->stoppedAtWarning = true;
    longjmp(decoding->back, 1);
  }
}

// Each scan is a pass over the whole picture, even one that holds nothing, so a picture of
// thousands of them would take minutes (libjpeg-turbo's advice: djpeg -maxscans).
void LimitScans(j_common_ptr decoder) {
  auto decoding = reinterpret_cast<Decoding*>(decoder->err);
  if (reinterpret_cast<j_decompress_ptr>(decoder)->input_scan_number > kMostPictureScans) {
    decoding->tooManyScans = true;
    longjmp(decoding->back, 1);
  }
}

// The program's decode, one row at a time into `row` (room for the widest picture it takes). False
// with `decoding->error` set when libjpeg fails; stops early for what the program's decoder
// cannot read, leaving `decoding` to say what that is.
bool Decode(const ByteVector& jpeg, unsigned char* row, Decoding* decoding) {
  jpeg_decompress_struct decoder;
  decoder.err = jpeg_std_error(&decoding->manager);
  decoding->manager.error_exit = JumpBack;
  decoding->manager.emit_message = StopAtWarning;
  decoding->progress.progress_monitor = LimitScans;
  if (setjmp(decoding->back)) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  jpeg_create_decompress(&decoder);
  decoder.progress = &decoding->progress;
  jpeg_mem_src(&decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&decoder, TRUE);
  decoding->headerRead = true;
  decoding->width = static_cast<int>(decoder.image_width);
  decoding->height = static_cast<int>(decoder.image_height);
  decoding->colorSpace = decoder.jpeg_color_space;
  decoding->arithmetic = decoder.arith_code;
  if (!decoding->arithmetic && decoding->width <= kLargestPictureSide &&
      decoding->height <= kLargestPictureSide) {
    decoder.out_color_space = JCS_EXT_BGR;  // as the program asks
    jpeg_start_decompress(&decoder);
    while (decoder.output_scanline < decoder.output_height) {
      jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
  }
  jpeg_destroy_decompress(&decoder);
  return true;
}
bool StartsWith(const ByteVector& bytes, std::size_t at, const char* head) {
  const std::size_t length = std::strlen(head);
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, head, length) == 0;
}

// A picture of another kind is named as what it is, as a picture saved under another extension
// is a common mistake.
std::string NotJpegFault(const ByteVector& bytes) {
  const char* kind = StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n")                      ? "PNG"
                     : StartsWith(bytes, 0, "GIF8")                                 ? "GIF"
                     : StartsWith(bytes, 0, "BM")                                   ? "BMP"
                     : StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP") ? "WebP"
                                                                                    : nullptr;
  if (kind) {
    return std::string("a ") + kind +
           " picture, not a JPEG: the picture must be a JPEG (save it as JPEG in a picture editor; "
           "a new extension alone does not change it)";
  }
  char fault[120];
  std::snprintf(fault, sizeof fault,
                "not a JPEG picture (it starts with 0x%02x 0x%02x): the picture must be a JPEG",
                bytes[0], bytes.size() > 1 ? bytes[1] : 0);
  return fault;
}
}  // namespace

std::string CheckPicture(const ByteVector& jpeg, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (jpeg.empty()) return "an empty file, not a JPEG picture";
  std::vector<unsigned char> row(kLargestPictureSide * 3);
  Decoding decoding{};
  const bool decoded = Decode(jpeg, row.data(), &decoding);
  if (width) *width = decoding.width;
  if (height) *height = decoding.height;
  if (decoding.tooManyScans) {
    return "a progressive JPEG of more than " + std::to_string(kMostPictureScans) +
           " scans, which would take the program's decoder too long at every start: save it "
           "again";
  }
  if (!decoded && !decoding.stoppedAtWarning) {
    if (decoding.manager.msg_code == JERR_NO_SOI) return NotJpegFault(jpeg);
    std::string fault = std::string("cannot be decoded: ") + decoding.error;
    if (decoding.colorSpace == JCS_CMYK || decoding.colorSpace == JCS_YCCK) {
      fault += " (its colours are CMYK: save it as RGB)";
    }
    return fault;
  }
  if (decoding.arithmetic) {
    return "arithmetic-coded, which the program's decoder cannot read: save it with ordinary "
           "(Huffman) coding";
  }
  if (decoding.width > kLargestPictureSide || decoding.height > kLargestPictureSide) {
    return std::to_string(decoding.width) + "x" + std::to_string(decoding.height) +
           " pixels: the program takes at most " + std::to_string(kLargestPictureSide) +
           " on a side";
  }
  if (decoding.manager.num_warnings > 0) return std::string("damaged: ") + decoding.warning;
  return "";
}
