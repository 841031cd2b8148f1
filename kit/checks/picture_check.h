// The release's picture is decoded by the program at every start; a picture its decoder refuses,
// or takes only in part, is found here instead.
#pragma once

#include <string>

#include "base/file_bytes.h"

// The most pixels on a side the program takes: it keeps the picture decoded.
constexpr int kLargestPictureSide = 4096;
// The most scans a progressive picture may have; encoders write about ten.
constexpr int kMostPictureScans = 1000;

// "" when the program's decoder takes the JPEG whole; else one line saying why not. Decodes as the
// program does, and also refuses what only the program's own libjpeg refuses (arithmetic coding)
// and any warning along the way (a picture cut short decodes with its end filled in grey), and a
// progressive picture of more than kMostPictureScans scans.
// `width` and `height`, either may be null, get the picture's size once its header is read, else 0.
std::string CheckPicture(const ByteVector& jpeg, int* width, int* height);
