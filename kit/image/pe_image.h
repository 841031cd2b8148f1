// The generic program's image and the release written from it: the generic program's sections up
// to its resources stay byte for byte; a new resource section, the relocations and the release
// section follow, and the headers are brought up to date (section table, image size, data
// directories, checksum).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "checks/pe_headers.h"

class GenericProgram {
 public:
  // False and `fault` when `image` is not a program the release can be written into: a PE image
  // whose last sections are its resources (holding the manifest) and relocations, with room in
  // its headers for two more sections and no release written into it yet.
  bool Read(ByteVector image, std::string* fault);

  const std::string& manifest() const { return manifest_; }
  std::uint32_t fileAlignment() const { return fileAlignment_; }
  // Where the new resource section will lie in memory.
  std::uint32_t resourceAddress() const { return sections_[resourceIndex_].virtualAddress; }

  // The release's headers and its sections up to the release section's raw data, given the new
  // resource section and the release section's size. The release section's bytes follow it in
  // the file, then `TailPadding(releaseSize)` zero bytes. The checksum is left 0 (CheckSumOffset).
  ByteVector ReleaseStart(const ByteVector& resources, std::uint64_t releaseSize) const;
  std::uint32_t TailPadding(std::uint64_t releaseSize) const;
  std::uint32_t checkSumOffset() const { return checkSumOffset_; }

 private:
  ByteVector image_;
  std::vector<PeSection> sections_;
  std::size_t resourceIndex_ = 0;
  std::uint32_t sectionTable_ = 0, optionalHeader_ = 0, directories_ = 0, directoryCount_ = 0;
  std::uint32_t checkSumOffset_ = 0, fileAlignment_ = 0, sectionAlignment_ = 0, headersSize_ = 0;
  std::string manifest_;
};

// The PE checksum, fed the file's bytes in order (with its checksum field zero).
class PeCheckSum {
 public:
  void Update(const std::uint8_t* data, std::size_t size);
  // Bytes at `offset` that were fed as zeros and are known only now (the sum is of the file's
  // 16-bit words, in any order).
  void Patch(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  std::uint32_t Finish(std::uint64_t fileSize);

 private:
  std::uint64_t sum_ = 0;
  bool odd_ = false;
};
