// JPEG decoding from memory with libjpeg. libjpeg's default error handler ends the process, so
// errors jump back here and the picture is reported as undecodable instead.
#include "platform/picture.h"

#include <setjmp.h>
#include <stdlib.h>

#include <cstdio>

#include "jpeglib.h"

namespace {
struct ErrorJump {
  // Stays the first member: libjpeg hands back only a pointer to the manager, and JumpBack casts
  // it to the whole ErrorJump.
  jpeg_error_mgr manager;
  jmp_buf back;
};

// libjpeg requires that error_exit never return, so this leaves for the setjmp in DecodeJpeg.
void JumpBack(j_common_ptr decoder) {
  longjmp(reinterpret_cast<ErrorJump*>(decoder->err)->back, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Three bytes a pixel, rounded up to a multiple of four as a DIB needs: width 5 gives 15 bytes, so
// (15 + 3) & ~3 = 16.
size_t RowStride(JDIMENSION width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
}  // namespace

bool DecodeJpeg(const unsigned char* data, size_t size, DecodedPicture& picture) {
  picture.pixels = nullptr;
  if (!data || size == 0) return false;
  jpeg_decompress_struct decoder;
  ErrorJump errors;
  decoder.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = IgnoreMessage;
  // Volatile because it changes between setjmp and longjmp: otherwise its value in the error
  // branch would be indeterminate and the free there unreliable.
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
  // jpeg_read_scanlines advances output_scanline, which both picks the next row and ends the loop.
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = pixels + stride * decoder.output_scanline;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);

  ZeroMemory(&picture.info, sizeof picture.info);
  BITMAPINFOHEADER& header = picture.info.bmiHeader;
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(decoder.output_width);
  header.biHeight = -static_cast<LONG>(decoder.output_height);  // top-down rows
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  jpeg_destroy_decompress(&decoder);
  // Ownership passes to the caller only here, so every failure leaves picture.pixels null.
  picture.pixels = pixels;
  return true;
}

void ReleasePicture(DecodedPicture& picture) {
  free(picture.pixels);
  picture.pixels = nullptr;
}
