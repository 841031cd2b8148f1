// What one game's release carries: the names, texts and picture the program shows and the files
// it installs. The release program writes them into the program; they are read in place.
#pragma once

#include <stddef.h>

#include "format/release_layout.h"
#include "payloads/payloads.h"

struct Release {
  const char* marker;  // the file whose presence beside the program marks the game's folder
  const char* title;
  const char* missingFolderText;
  const char* noticeText;
  const char* noticeCaption;
  const char* forum;
  const unsigned char* picture;  // a JPEG file
  size_t pictureSize;
  const char* gameExecutableName;  // named whether or not the release carries it
  PatchPayload payloads[kMaxPayloads];
  int payloadCount;
  const PatchPayload* gameExecutable;  // among the payloads; null where the release carries none
  // Options, off unless the release turns them on.
  const unsigned char* editions;  // the editions' table (format/release_layout.h); null: none
  size_t editionsSize;
  const char* originalsFolder;  // where installation keeps what it replaces; null: it keeps nothing
};

// One game executable the patch was made for.
struct ReleaseEdition {
  const unsigned char* sha256;  // 32 bytes
  const char* name;
};
// The edition after `*at` (0 for the first) in the release's table; false past the last.
bool NextEdition(const Release& release, size_t* at, ReleaseEdition* edition);

// Bare names joined by '\', at most kMaxNameLevels of them: nothing that leads above or beside
// the program's folder (no drive, no leading '\', no "." or ".." level, no stream).
bool IsPayloadName(const char* name);

// Reads a release section: false unless every entry lies inside it and has its form, and every
// payload's name stays below the program's folder.
bool ReadRelease(const unsigned char* section, size_t size, Release* release);

// The release this program carries, read once at start by LoadRelease; false when the program
// carries none (the generic program) or a damaged one.
bool LoadRelease();
const Release& CurrentRelease();
