// A Windows icon file (.ico): the images it holds, each as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_bytes.h"

struct IconImage {
  int width, height;         // pixels; a 0 in the directory means 256
  std::uint8_t colourCount;  // as in the directory
  std::uint16_t planes, bitCount;
  ByteVector data;  // the image exactly as stored: a DIB (BITMAPINFOHEADER...) or a PNG
};

struct IconFile {
  std::vector<IconImage> images;
};

// Reads an .ico file. False and a one-line `fault` (no key name, e.g. "is not an .ico file (...)",
// "has no 16×16 image") when it is not an .ico whose every image lies inside the file and has a
// sound DIB or PNG header agreeing with its directory entry, or when it lacks a 32×32 or a 16×16
// image.
bool ReadIconFile(const ByteVector& bytes, IconFile* icon, std::string* fault);
