// The release section: what the release program writes into the generic program for one game.
// It starts with a table of entries, each the offset (from the section's start) and size of one
// item; texts are UTF-8 ending in one zero byte, payloads are byte-set records. Written by
// the release kit, read by payloads/release.cpp.
#pragma once

#include <stdint.h>

#include "format/digest.h"
#include "format/little_endian.h"

// The section's name in the program's section table: exactly eight bytes, no terminator.
inline constexpr char kReleaseSectionName[8] = {'.', 'r', 'e', 'l', 'e', 'a', 's', 'e'};
inline constexpr unsigned char kReleaseMagic[8] = {'K', 'R', 'P', 'A', 'T', 'C', 'H', '1'};

enum ReleaseEntry : uint32_t {
  kArchiveNameEntry,
  kGameExecutableNameEntry,
  kMarkerEntry,
  kTitleEntry,
  kMissingFolderTextEntry,
  kNoticeTextEntry,
  kNoticeCaptionEntry,
  kForumEntry,
  kPictureEntry,
  kGameExecutableRecordEntry,
  kArchiveRecordEntry,
  // Options, empty when off. The editions: per edition its 32-byte SHA-256, then its name. The
  // folder installation keeps originals in. The payloads' SHA-256, which the options compare with.
  kEditionsEntry,
  kOriginalsFolderEntry,
  kArchiveDigestEntry,
  kGameExecutableDigestEntry,
  kReleaseEntryCount
};

// The magic, the entry count (32-bit little-endian), then per entry its offset and size.
inline constexpr uint32_t kReleaseTableOffset = 12;
inline constexpr uint32_t kReleaseEntryBytes = 8;
inline constexpr uint32_t kReleaseHeadSize =
    kReleaseTableOffset + kReleaseEntryCount * kReleaseEntryBytes;
