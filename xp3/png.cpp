// A minimal PNG encoder: IHDR, one IDAT, IEND, every scanline with filter 0.
#include <zlib.h>

#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

void PutBigU32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char (&type)[5], const Bytes& body) {
  PutBigU32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t typeAt = out.size();
  PutTag(out, type);
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the type and the body, not the length.
  PutBigU32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

}  // namespace

Bytes EncodePngRgb(std::uint32_t width, std::uint32_t height, const Bytes& rgb) {
  const std::size_t rowBytes = std::size_t{width} * 3;
  if (width == 0 || height == 0 || rgb.size() != rowBytes * height) {
    throw std::invalid_argument("PNG: pixel data does not match the image size");
  }
  Bytes header;
  PutBigU32(header, width);
  PutBigU32(header, height);
  header.insert(header.end(),
                {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace

  Bytes scanlines;
  scanlines.reserve((rowBytes + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    scanlines.push_back(0);
    scanlines.insert(scanlines.end(), rgb.begin() + y * rowBytes, rgb.begin() + (y + 1) * rowBytes);
  }

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Deflate(scanlines.data(), scanlines.size(), Z_BEST_COMPRESSION));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace xp3
