// A decoded picture ready for StretchDIBits: 24-bit, top-down, rows padded to four bytes.
#pragma once

#include <stddef.h>
#include <windows.h>

struct DecodedPicture {
  BITMAPINFO info;
  unsigned char* pixels;  // nullptr when nothing was decoded
};

bool DecodeJpeg(const unsigned char* data, size_t size, DecodedPicture& picture);
void ReleasePicture(DecodedPicture& picture);
