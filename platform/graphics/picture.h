// A picture decoded from a JPEG, ready for StretchDIBits: 24-bit, top-down, rows padded to four
// bytes. It owns its pixels.
#pragma once

#include <stddef.h>
#include <windows.h>

#include <utility>

class DecodedPicture {
 public:
  DecodedPicture() = default;
  DecodedPicture(DecodedPicture&& other) noexcept { *this = std::move(other); }
  DecodedPicture& operator=(DecodedPicture&& other) noexcept;
  ~DecodedPicture();

  // False, and nothing held, when the data is not a JPEG the decoder takes.
  bool Decode(const unsigned char* data, size_t size);
  bool empty() const { return !pixels_; }
  const BITMAPINFO& info() const { return info_; }
  const unsigned char* pixels() const { return pixels_; }
  int width() const { return info_.bmiHeader.biWidth; }
  int height() const { return -info_.bmiHeader.biHeight; }

 private:
  BITMAPINFO info_ = {};
  unsigned char* pixels_ = nullptr;
};
