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
inline constexpr unsigned char kReleaseMagic[8] = {'K', 'R', 'P', 'A', 'T', 'C', 'H', '2'};

enum ReleaseEntry : uint32_t {
  kMarkerEntry,
  kTitleEntry,
  kMissingFolderTextEntry,
  kNoticeTextEntry,
  kNoticeCaptionEntry,
  kForumEntry,
  kPictureEntry,
  // The game's program, named also where the release does not carry it: the editions are its.
  kGameExecutableNameEntry,
  // Options, empty when off. The editions: per edition its 32-byte SHA-256, then its name. The
  // folder installation keeps originals in.
  kEditionsEntry,
  kOriginalsFolderEntry,
  // The payloads, in the order installation writes them (see below).
  kPayloadTableEntry,
  kReleaseEntryCount
};

// The magic, the entry count (32-bit little-endian), then per entry its offset and size.
inline constexpr uint32_t kReleaseTableOffset = 12;
inline constexpr uint32_t kReleaseEntryBytes = 8;
inline constexpr uint32_t kReleaseHeadSize =
    kReleaseTableOffset + kReleaseEntryCount * kReleaseEntryBytes;

// The payload table: per payload its flags (32-bit), then the offset and size of its name (a
// text: bare Windows names joined by '\'), of its byte-set record, and of its SHA-256, by which
// removal tells the payload from a file of the same name that is not the release's.
enum PayloadFlag : uint32_t {
  kPayloadGoesOnRemoval = 1,     // removal deletes it where nothing was kept of what it replaced
  kPayloadIsGameExecutable = 2,  // the game's program, which the editions describe
  kPayloadIsArchive = 4,         // the archive, which removal deletes whatever it holds
};
inline constexpr uint32_t kPayloadFlagsKnown =
    kPayloadGoesOnRemoval | kPayloadIsGameExecutable | kPayloadIsArchive;
inline constexpr uint32_t kPayloadEntryBytes = 4 + 3 * kReleaseEntryBytes;
// What one release may carry: files, and levels of a name (three folders and the file).
inline constexpr uint32_t kMaxPayloads = 1000;
inline constexpr uint32_t kMaxNameLevels = 4;
