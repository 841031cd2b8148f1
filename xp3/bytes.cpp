// XP3's little-endian fields, in the format's one copy of the helpers.
#include "format/little_endian.h"
#include "xp3.h"

namespace xp3 {

namespace {

// The buffer grows first and the value then goes into its last sizeof(Value) bytes: a 32-bit value
// put on 3 bytes makes 7 and is written from index 3.
template <typename Value, void (*Write)(unsigned char*, Value)>
void Append(Bytes& out, Value value) {
  out.resize(out.size() + sizeof(Value));
  Write(&out[out.size() - sizeof(Value)], value);
}

}  // namespace

void PutU16(Bytes& out, std::uint16_t value) {
  Append<std::uint16_t, WriteLittleEndian16>(out, value);
}
void PutU32(Bytes& out, std::uint32_t value) {
  Append<std::uint32_t, WriteLittleEndian32>(out, value);
}
void PutU64(Bytes& out, std::uint64_t value) {
  Append<std::uint64_t, WriteLittleEndian64>(out, value);
}

// The array is a four-character literal plus its terminator, which is left out.
void PutTag(Bytes& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

// The readers check no bounds: 2, 4 or 8 bytes must be there.
std::uint16_t GetU16(const std::uint8_t* at) { return ReadLittleEndian16(at); }
std::uint32_t GetU32(const std::uint8_t* at) { return ReadLittleEndian32(at); }
std::uint64_t GetU64(const std::uint8_t* at) { return ReadLittleEndian64(at); }

}  // namespace xp3
