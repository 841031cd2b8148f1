// The two files the program carries and installs beside itself.
#pragma once

#include <stddef.h>

#include "format/byte_set_record.h"

struct PatchPayload {
  const char* fileName;         // in the program's directory
  const unsigned char* record;  // a byte-set record holding the file's exact bytes
  const unsigned char* digest;  // its SHA-256 where the release's options need it, else null
  // Where nothing was kept of what it replaced, removal deletes it (the archive) or leaves it (the
  // game executable: the player is never left without one).
  bool goesOnRemoval;

  const unsigned char* bytes() const { return RecordBytes(record); }
  size_t size() const { return RecordSize(record); }
};

// What installation writes, in this order: the archive, then the game executable.
constexpr int kInstalledPayloadCount = 2;
constexpr int kArchivePayload = 0;
const PatchPayload& InstalledPayload(int index);
