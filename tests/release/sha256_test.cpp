/*
 * Checks hexadecimal digests against known ones, first for short texts hashed in a single update,
 * then for a million bytes fed to one hash in many updates.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
std::string HashOf(const std::string& text) {
  Sha256 hash;
  hash.Update(text.data(), text.size());
  return HexOf(hash.Finish());
}

TEST(Sha256, KnownVectors) {
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) EXPECT_EQ(HashOf(c.text), c.digest) << '"' << c.text << '"';
}

// Pieces of every size, across block boundaries and empty ones, add up to the whole.
TEST(Sha256, MillionAsInUnevenPieces) {
  const std::string as(1000000, 'a');
  Sha256 hash;
  size_t done = 0;
  // The sizes run 0, 13, 104, 741, 200, 413 and so on, all below 1000. An empty piece is followed
  // by one of 13, so the loop moves on, and the min trims the last piece to what is left.
  for (size_t piece = 0; done < as.size(); piece = (piece * 7 + 13) % 1000) {
    const size_t size = std::min(piece, as.size() - done);
    hash.Update(as.data() + done, size);
    done += size;
  }
  EXPECT_EQ(HexOf(hash.Finish()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
}  // namespace
