// zlib calls, fed in pieces because zlib counts lengths in 32-bit uInt.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

// Wraps zlib's one-shot and streaming work for buffers longer than a uInt can count. Deflate and
// the checksums walk a whole buffer in pieces cut by PieceOf. Inflater takes compressed input bit
// by bit, hands output to a sink and compares the total with an expected length; once settled, it
// keeps its outcome and ignores further input. InflateRange drives an Inflater over part of a
// Source and stops as soon as Feed returns false.
constexpr std::size_t kPiece = std::size_t{1} << 30;
// The checker streams archives through buffers of these sizes.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kInflatePiece = std::size_t{1} << 18;

uInt PieceOf(std::size_t left) { return static_cast<uInt>(std::min(left, kPiece)); }

}  // namespace

Bytes Deflate(const std::uint8_t* data, std::size_t size, int level) {
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
  // Only a first guess at the size: where uLong has 32 bits a large size is cut down, so the loop
  // grows the buffer when it fills.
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
    // Set anew each round because the resize may have moved the buffer.
    zs.next_out = out.data() + writePos;
    zs.avail_out = PieceOf(out.size() - writePos);
    const uInt room = zs.avail_out;
    // Z_FINISH is right once the last piece has been handed over, even if zlib has not consumed it
    // yet. Empty input starts with it and still yields a complete stream.
    result = deflate(&zs, readPos == size ? Z_FINISH : Z_NO_FLUSH);
    writePos += room - zs.avail_out;
    // Z_BUF_ERROR only means that no progress was possible with the present buffers; the next
    // round supplies more.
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
  // This call returns the starting value 1, which is also the result for empty data.
  uLong adler = adler32(0, Z_NULL, 0);
  for (std::size_t at = 0; at < size; at += kPiece) {
    adler = adler32(adler, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(adler);
}

// Pass an earlier result as crc to carry on over the next stretch of data, or 0 to begin; empty
// data gives crc back unchanged.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  uLong value = crc;
  for (std::size_t at = 0; at < size; at += kPiece) {
    value = crc32(value, data + at, PieceOf(size - at));
  }
  return static_cast<std::uint32_t>(value);
}

// Ties inflateEnd to the object's lifetime. zlib's state points back at zs, so a Stream must not
// be copied or moved once open.
struct Inflater::Stream {
  z_stream zs{};
  bool open = false;
  ~Stream() {
    if (open) inflateEnd(&zs);
  }
};

Inflater::Inflater(std::uint64_t expected) : stream_(new Stream), expected_(expected) {
  stream_->open = inflateInit(&stream_->zs) == Z_OK;
  if (!stream_->open) Settle(InflateStatus::kBroken, "zlib: inflateInit failed");
}

Inflater::~Inflater() = default;

void Inflater::Settle(InflateStatus status, std::string detail) {
  settled_ = true;
  // For a stream that runs long the total is given as expected_, since the round that overran is
  // neither passed on nor counted.
  outcome_ = {status, std::move(detail), status == InflateStatus::kLong ? expected_ : produced_};
  // A settled stream's state is of no more use; many may be open at once.
  stream_.reset();
}

// Returns true while more input is wanted, false once settled. scratch must hold at least one
// byte, or no output could be taken. The sink receives bytes before zlib has verified the trailing
// checksum, so they count as good only when Outcome says kOk.
bool Inflater::Feed(const std::uint8_t* data, std::size_t size, Bytes& scratch, const Sink& sink) {
  // Must come first, as Settle has already freed the stream.
  if (settled_) return false;
  z_stream& zs = stream_->zs;
  for (std::size_t at = 0; at < size;) {
    const uInt piece = PieceOf(size - at);
    zs.next_in = const_cast<Bytef*>(data + at);
    zs.avail_in = piece;
    at += piece;
    // Until the piece is used up and nothing more waits to come out.
    do {
      // Room for one byte more than expected, to tell a stream that runs long.
      const auto room =
          static_cast<uInt>(std::min<std::uint64_t>(scratch.size(), expected_ - produced_ + 1));
      zs.next_out = scratch.data();
      zs.avail_out = room;
      const int result = inflate(&zs, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        // The message is copied into a string here, before Settle frees the stream it came from.
        Settle(InflateStatus::kBroken,
               std::string("zlib: ") + (zs.msg ? zs.msg : "error " + std::to_string(result)));
        return false;
      }
      const std::size_t got = room - zs.avail_out;
      // With 5 bytes expected and none produced, room is at most 6; getting 6 proves the stream
      // too long. With all 5 out, one byte of room remains so that zlib can still reach the end
      // mark.
      if (got > expected_ - produced_) {
        Settle(InflateStatus::kLong);
        return false;
      }
      if (got > 0) sink(scratch.data(), got);
      produced_ += got;
      if (result == Z_STREAM_END) {
        Settle(produced_ == expected_ ? InflateStatus::kOk : InflateStatus::kShort);
        return false;
      }
    } while (zs.avail_in > 0 || zs.avail_out == 0);
  }
  return true;
}

InflateOutcome Inflater::Outcome() const {
  // Input that ran out before the end mark leaves the Inflater unsettled, which is reported as
  // broken even if every expected byte came out.
  if (settled_) return outcome_;
  return {InflateStatus::kBroken, "zlib stream is cut short", produced_};
}

InflateOutcome InflateRange(Source& source, std::uint64_t offset, std::uint64_t size,
                            std::uint64_t expected, const Sink& sink) {
  Inflater inflater(expected);
  Bytes input(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadPiece)));
  // A small segment must not cost a whole piece.
  Bytes output(static_cast<std::size_t>(std::min<std::uint64_t>(expected + 1, kInflatePiece)));
  for (std::uint64_t read = 0; read < size;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - read, kReadPiece));
    if (!source.Read(offset + read, piece, input.data()))
      return {InflateStatus::kBroken, "cannot read its bytes", inflater.Produced()};
    read += piece;
    // Stops reading at the first verdict, so bytes left in the range after the stream's end are
    // not looked at. A size of 0 skips the loop and is reported as cut short.
    if (!inflater.Feed(input.data(), piece, output, sink)) break;
  }
  return inflater.Outcome();
}

}  // namespace xp3
