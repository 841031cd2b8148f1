// The release section's bytes (format/release_layout.h), laid out so that the payloads can be
// copied into place straight from their own files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "base/release_spec.h"

// The section is `head`, then per payload its record's header and the payload's bytes, in the
// order of InstalledFiles.
struct ReleaseSectionPlan {
  ByteVector head;  // the table, the texts, the picture and the payload table
  // Where in `head` each payload's SHA-256 goes (left zero here: a payload's digest is taken as
  // it is copied, after the head is written).
  std::vector<std::size_t> digestAt;
  std::vector<ByteVector> recordHeaders;
  std::uint64_t size = 0;
};

// The largest section a 32-bit table can describe; the payload limit keeps releases far below.
constexpr std::uint64_t kLargestReleaseSection = 0xFFFFFFFFu;

// `sizes` in the order of InstalledFiles.
ReleaseSectionPlan PlanReleaseSection(const ReleaseSpec& spec, const ByteVector& picture,
                                      const std::vector<std::uint64_t>& sizes);

// The whole section in memory, for small payloads: `payloads` in the order of InstalledFiles.
ByteVector ReleaseSectionBytes(const ReleaseSpec& spec, const ByteVector& picture,
                               const std::vector<ByteVector>& payloads);
