// The release section's bytes (format/release_layout.h), laid out so that the two large files
// can be copied into place straight from their own files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/file_bytes.h"
#include "base/release_spec.h"

// The section is `head`, the game executable's bytes, `archiveRecordHeader`, the archive's bytes.
struct ReleaseSectionPlan {
  ByteVector head;  // the table, the texts, the picture and the game executable's record header
  ByteVector archiveRecordHeader;
  std::uint64_t size = 0;
};

// The largest section a 32-bit table can describe; the payload limit keeps releases far below.
constexpr std::uint64_t kLargestReleaseSection = 0xFFFFFFFFu;

// The payloads' SHA-256, which the release's options need.
struct PayloadDigests {
  Digest archive{}, gameExecutable{};
};
bool OptionsNeedDigests(const ReleaseSpec& spec);

// The folder beside the program where installation keeps the originals: the output's name
// without ".exe", then ".originals".
std::string OriginalsFolderOf(const ReleaseSpec& spec);

ReleaseSectionPlan PlanReleaseSection(const ReleaseSpec& spec, const ByteVector& picture,
                                      std::uint64_t gameExecutableSize, std::uint64_t archiveSize,
                                      const PayloadDigests& digests);

// The whole section in memory, for small payloads.
ByteVector ReleaseSectionBytes(const ReleaseSpec& spec, const ByteVector& picture,
                               const ByteVector& gameExecutable, const ByteVector& archive);
