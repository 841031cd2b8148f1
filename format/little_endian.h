// Little-endian fields, assembled byte by byte: a field may start at any address, and the host's
// own byte order never matters. The one copy both the release kit (the writer) and the program
// (the reader) use.
#pragma once

#include <stdint.h>

inline uint16_t ReadLittleEndian16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t ReadLittleEndian32(const unsigned char* at) {
  return static_cast<uint32_t>(ReadLittleEndian16(at)) |
         static_cast<uint32_t>(ReadLittleEndian16(at + 2)) << 16;
}

inline uint64_t ReadLittleEndian64(const unsigned char* at) {
  return static_cast<uint64_t>(ReadLittleEndian32(at)) |
         static_cast<uint64_t>(ReadLittleEndian32(at + 4)) << 32;
}

inline void WriteLittleEndian16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

inline void WriteLittleEndian32(unsigned char* at, uint32_t value) {
  WriteLittleEndian16(at, static_cast<uint16_t>(value));
  WriteLittleEndian16(at + 2, static_cast<uint16_t>(value >> 16));
}

inline void WriteLittleEndian64(unsigned char* at, uint64_t value) {
  WriteLittleEndian32(at, static_cast<uint32_t>(value));
  WriteLittleEndian32(at + 4, static_cast<uint32_t>(value >> 32));
}
