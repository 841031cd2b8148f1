// zlib calls, fed in pieces because zlib counts lengths in 32-bit uInt.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

// 1 GiB, which fits a 32-bit uInt.
constexpr std::size_t kPiece = std::size_t{1} << 30;

uInt PieceOf(std::size_t left) { return static_cast<uInt>(std::min(left, kPiece)); }

}  // namespace

Bytes Deflate(const std::uint8_t* data, std::size_t size, int level) {
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
  Bytes out(static_cast<std::size_t>(deflateBound(&zs, static_cast<uLong>(size))));
  std::size_t readPos = 0;
  std::size_t writePos = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (zs.avail_in == 0 && readPos < size) {
      zs.next_in = const_cast<Bytef*>(data + readPos);
      zs.avail_in = PieceOf(size - readPos);
      readPos += zs.avail_in;
    }
    // deflateBound takes a uLong, which has 32 bits on Windows, so a huge input can outgrow the
    // first estimate. The 64 makes even a tiny buffer grow: 1000 bytes become 1564.
    if (writePos == out.size()) out.resize(out.size() + out.size() / 2 + 64);
    zs.next_out = out.data() + writePos;
    zs.avail_out = PieceOf(out.size() - writePos);
    const uInt room = zs.avail_out;
    // readPos counts bytes handed to zlib, not bytes consumed. Once the last piece is handed over,
    // Z_FINISH stays set until the stream ends, as zlib requires.
    result = deflate(&zs, readPos == size ? Z_FINISH : Z_NO_FLUSH);
    writePos += room - zs.avail_out;
    // Z_BUF_ERROR is no failure here: zlib could not go on with the room it had, and the next pass
    // gives it more.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      deflateEnd(&zs);
      throw std::runtime_error("zlib: deflate failed");
    }
  }
  deflateEnd(&zs);
  out.resize(writePos);
  return out;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  // Gives the starting value 1, which is also the result for no data.
  uLong adler = adler32(0, Z_NULL, 0);
  for (std::size_t at = 0; at < size; at += kPiece) {
    adler = adler32(adler, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(adler);
}

// Passing an earlier result as `crc` continues it, so two blocks in turn give the same value as
// both joined.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  uLong value = crc;
  for (std::size_t at = 0; at < size; at += kPiece) {
    value = crc32(value, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(value);
}

InflateOutcome InflateExact(const std::uint8_t* data, std::size_t size, std::uint64_t expected,
                            Bytes* out) {
  out->clear();
  // A damaged size field must not make us reserve gigabytes up front.
  out->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 64u << 20)));
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {InflateStatus::kBroken, "zlib: inflateInit failed", 0};
  std::uint8_t buffer[1 << 16];
  std::size_t readPos = 0;
  std::uint64_t total = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (zs.avail_in == 0 && readPos < size) {
      zs.next_in = const_cast<Bytef*>(data + readPos);
      zs.avail_in = PieceOf(size - readPos);
      readPos += zs.avail_in;
    }
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    result = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - zs.avail_out;
    // Output beyond `expected` is counted but not kept, so the caller can report the real size.
    // With 70000 expected, a full first buffer gives 65536 bytes and later ones at most 4464 more.
    if (total < expected) {
      const auto keep =
          static_cast<std::size_t>(std::min<std::uint64_t>(produced, expected - total));
      out->insert(out->end(), buffer, buffer + keep);
    }
    total += produced;
    // The stream wants input and none is left. Without this exit the loop would repeat the same
    // call forever.
    if (result == Z_BUF_ERROR && zs.avail_in == 0 && readPos == size) {
      inflateEnd(&zs);
      return {InflateStatus::kBroken, "zlib stream is cut short", 0};
    }
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      std::string detail =
          std::string("zlib: ") + (zs.msg ? zs.msg : "error " + std::to_string(result));
      inflateEnd(&zs);
      return {InflateStatus::kBroken, detail, 0};
    }
  }
  // What zlib left of the last piece plus what it was not handed. If 100 bytes hold a stream of
  // 90, this is 10.
  const std::size_t unused = zs.avail_in + (size - readPos);
  inflateEnd(&zs);
  if (unused != 0) {
    return {InflateStatus::kBroken, "zlib stream ends " + std::to_string(unused) + " bytes early",
            0};
  }
  if (total != expected) return {InflateStatus::kWrongSize, "", total};
  return {InflateStatus::kOk, "", total};
}

}  // namespace xp3
