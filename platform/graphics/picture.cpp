// JPEG decoding from memory with libjpeg. libjpeg's default error handler ends the process, so
// errors jump back here and the picture is reported as undecodable instead.
#include "platform/graphics/picture.h"

#include <setjmp.h>
#include <stdlib.h>

#include <cstdio>

#include "jpeglib.h"
// After jpeglib.h, which it needs.
#include "jerror.h"

// The program asks the decoder for full colour, so libjpeg's colour quantizers are never used; yet
// its decompressor reaches them, and they would weigh 8 KB in the program. These stand-ins, found
// before the library's own, keep them out: asked for, they fail the decode as a bad file does.
extern "C" {
void jinit_1pass_quantizer(j_decompress_ptr decoder) { ERREXIT(decoder, JERR_NOT_COMPILED); }
void jinit_2pass_quantizer(j_decompress_ptr decoder) { ERREXIT(decoder, JERR_NOT_COMPILED); }
}

namespace {
struct ErrorJump {
  jpeg_error_mgr manager;
  jmp_buf back;
};

void JumpBack(j_common_ptr decoder) {
  longjmp(reinterpret_cast<ErrorJump*>(decoder->err)->back, 1);
}

void IgnoreMessage(j_common_ptr) {}

size_t RowStride(JDIMENSION width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
}  // namespace

DecodedPicture& DecodedPicture::operator=(DecodedPicture&& other) noexcept {
  if (this != &other) {
    free(pixels_);
    info_ = other.info_;
    pixels_ = other.pixels_;
    other.pixels_ = nullptr;
  }
  return *this;
}

DecodedPicture::~DecodedPicture() { free(pixels_); }

bool DecodedPicture::Decode(const unsigned char* data, size_t size) {
  free(pixels_);
  pixels_ = nullptr;
  if (!data || size == 0) return false;
  jpeg_decompress_struct decoder;
  ErrorJump errors;
  decoder.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = IgnoreMessage;
  unsigned char* volatile pixels = nullptr;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&decoder);
    free(pixels);
    return false;
  }
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, data, static_cast<unsigned long>(size));
  jpeg_read_header(&decoder, TRUE);
  decoder.out_color_space = JCS_EXT_BGR;  // the byte order of a Windows DIB
  jpeg_start_decompress(&decoder);
  const size_t stride = RowStride(decoder.output_width);
  pixels = static_cast<unsigned char*>(malloc(stride * decoder.output_height));
  if (!pixels) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = pixels + stride * decoder.output_scanline;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);

  ZeroMemory(&info_, sizeof info_);
  BITMAPINFOHEADER& header = info_.bmiHeader;
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(decoder.output_width);
  header.biHeight = -static_cast<LONG>(decoder.output_height);  // top-down rows
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  jpeg_destroy_decompress(&decoder);
  pixels_ = pixels;
  return true;
}
