// zlib calls, fed in pieces because zlib counts lengths in 32-bit uInt.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 30;
// The checker streams archives through buffers of these sizes.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kInflatePiece = std::size_t{1} << 18;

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
    if (writePos == out.size()) out.resize(out.size() + out.size() / 2 + 64);
    zs.next_out = out.data() + writePos;
    zs.avail_out = PieceOf(out.size() - writePos);
    const uInt room = zs.avail_out;
    result = deflate(&zs, readPos == size ? Z_FINISH : Z_NO_FLUSH);
    writePos += room - zs.avail_out;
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
  uLong adler = adler32(0, Z_NULL, 0);
  for (std::size_t at = 0; at < size; at += kPiece) {
    adler = adler32(adler, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(adler);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  uLong value = crc;
  for (std::size_t at = 0; at < size; at += kPiece) {
    value = crc32(value, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(value);
}

InflateOutcome InflateRange(Source& source, std::uint64_t offset, std::uint64_t size,
                            std::uint64_t expected, const Sink& sink) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {InflateStatus::kBroken, "zlib: inflateInit failed", 0};
  Bytes input(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadPiece)));
  // Room for one byte more than expected, to tell a stream that runs long; a small segment must
  // not cost a whole piece.
  Bytes output(static_cast<std::size_t>(std::min<std::uint64_t>(expected + 1, kInflatePiece)));
  std::uint64_t read = 0;
  std::uint64_t produced = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (zs.avail_in == 0) {
      if (read == size) {
        inflateEnd(&zs);
        return {InflateStatus::kBroken, "zlib stream is cut short", produced};
      }
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - read, kReadPiece));
      if (!source.Read(offset + read, piece, input.data())) {
        inflateEnd(&zs);
        return {InflateStatus::kBroken, "cannot read its bytes", produced};
      }
      read += piece;
      zs.next_in = input.data();
      zs.avail_in = static_cast<uInt>(piece);
    }
    zs.next_out = output.data();
    zs.avail_out = static_cast<uInt>(output.size());
    result = inflate(&zs, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      std::string detail =
          std::string("zlib: ") + (zs.msg ? zs.msg : "error " + std::to_string(result));
      inflateEnd(&zs);
      return {InflateStatus::kBroken, detail, produced};
    }
    const std::size_t got = output.size() - zs.avail_out;
    if (got > expected - produced) {
      inflateEnd(&zs);
      return {InflateStatus::kLong, "", expected};
    }
    if (got > 0) sink(output.data(), got);
    produced += got;
  }
  inflateEnd(&zs);
  if (produced != expected) return {InflateStatus::kShort, "", produced};
  return {InflateStatus::kOk, "", produced};
}

}  // namespace xp3
