// The PE headers' fields at their places, read from bytes already in hand. The generic program's
// reader and the game executable's check both take the fields from here; what each makes of them,
// and how much of a file it reads to get them, is its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "format/little_endian.h"

// Where the DOS header keeps the PE header's offset, and the sizes around that header.
inline constexpr std::uint32_t kDosHeaderSize = 0x40, kPeOffsetField = 0x3C;
inline constexpr std::uint32_t kPeSignatureSize = 4, kFileHeaderSize = 20;
// From the PE header's start: the optional header.
inline constexpr std::uint32_t kOptionalHeaderAt = kPeSignatureSize + kFileHeaderSize;
inline constexpr std::uint32_t kSectionHeaderSize = 40;

// The file header, the 20 bytes after "PE\0\0".
inline constexpr std::uint32_t kMachineField = 0, kSectionCountField = 2;
inline constexpr std::uint32_t kOptionalHeaderSizeField = 16, kCharacteristicsField = 18;
struct PeFileHeader {
  std::uint16_t machine, sectionCount, optionalHeaderSize, characteristics;
};
inline PeFileHeader ReadPeFileHeader(const std::uint8_t* at) {
  return {ReadLittleEndian16(at + kMachineField), ReadLittleEndian16(at + kSectionCountField),
          ReadLittleEndian16(at + kOptionalHeaderSizeField),
          ReadLittleEndian16(at + kCharacteristicsField)};
}

// The optional header's fields that lie at the same places in PE32 and PE32+: its first
// kOptionalFieldsSize bytes.
inline constexpr std::uint32_t kOptionalFieldsSize = 70;
inline constexpr std::uint32_t kMagicField = 0, kInitialisedDataField = 12, kEntryPointField = 16;
inline constexpr std::uint32_t kSectionAlignmentField = 32, kFileAlignmentField = 36;
inline constexpr std::uint32_t kImageSizeField = 56, kHeadersSizeField = 60, kCheckSumField = 64;
inline constexpr std::uint32_t kSubsystemField = 68;
struct PeOptionalFields {
  std::uint16_t magic;
  std::uint32_t entryPoint, sectionAlignment, fileAlignment, headersSize;
  std::uint16_t subsystem;
};
inline PeOptionalFields ReadPeOptionalFields(const std::uint8_t* at) {
  return {ReadLittleEndian16(at + kMagicField),
          ReadLittleEndian32(at + kEntryPointField),
          ReadLittleEndian32(at + kSectionAlignmentField),
          ReadLittleEndian32(at + kFileAlignmentField),
          ReadLittleEndian32(at + kHeadersSizeField),
          ReadLittleEndian16(at + kSubsystemField)};
}

// One entry of the section table.
inline constexpr std::uint32_t kSectionVirtualSizeField = 8, kSectionAddressField = 12;
inline constexpr std::uint32_t kSectionRawSizeField = 16, kSectionRawOffsetField = 20;
inline constexpr std::uint32_t kSectionCharacteristicsField = 36;
struct PeSection {
  std::string name;
  std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawOffset = 0;
  std::uint32_t characteristics = 0;
};
inline PeSection ReadPeSection(const std::uint8_t* at) {
  PeSection section;
  section.name.assign(reinterpret_cast<const char*>(at), 8);
  section.name.resize(std::strlen(section.name.c_str()));
  section.virtualSize = ReadLittleEndian32(at + kSectionVirtualSizeField);
  section.virtualAddress = ReadLittleEndian32(at + kSectionAddressField);
  section.rawSize = ReadLittleEndian32(at + kSectionRawSizeField);
  section.rawOffset = ReadLittleEndian32(at + kSectionRawOffsetField);
  section.characteristics = ReadLittleEndian32(at + kSectionCharacteristicsField);
  return section;
}

// The values the checks look for.
inline constexpr std::uint16_t kMachineI386 = 0x14C, kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
inline constexpr std::uint16_t kExecutableImage = 0x0002, kDllImage = 0x2000;
