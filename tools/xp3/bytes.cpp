// Little-endian field packing, written byte by byte so the host's own byte order never matters.
#include "xp3.h"

namespace xp3 {

namespace {

// Lowest byte first: 0x1234 with a count of 2 appends 34 12. The count may be at most 8, the width
// of the value.
void PutLe(Bytes& out, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Goes from the highest byte down, so 34 12 becomes 0x12, then 0x1234. The caller makes sure that
// `count` bytes are there.
std::uint64_t GetLe(const std::uint8_t* at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

void PutU16(Bytes& out, std::uint16_t value) { PutLe(out, value, 2); }
void PutU32(Bytes& out, std::uint32_t value) { PutLe(out, value, 4); }
void PutU64(Bytes& out, std::uint64_t value) { PutLe(out, value, 8); }

// The fifth character is the literal's closing zero, which is left out.
void PutTag(Bytes& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

std::uint16_t GetU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(GetLe(at, 2)); }
std::uint32_t GetU32(const std::uint8_t* at) { return static_cast<std::uint32_t>(GetLe(at, 4)); }
std::uint64_t GetU64(const std::uint8_t* at) { return GetLe(at, 8); }

}  // namespace xp3
