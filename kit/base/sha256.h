// SHA-256 of data given in pieces, by the system's own implementation: OpenSSL on Linux, CNG on
// Windows. The release's payload goes through it whole, so it has to be fast. Throws
// std::runtime_error only if the system's hash itself fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format/digest.h"

using Digest = std::array<std::uint8_t, kDigestSize>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, size_t size);
  // The digest of everything given; call once, as the last call.
  Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Lower-case hexadecimal, 64 characters.
std::string HexOf(const Digest& digest);
