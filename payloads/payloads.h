// The two files the program carries and installs beside itself.
#pragma once

#include <stddef.h>

#include "payloads/byte_set_record.h"

struct PatchPayload {
  const char* fileName;         // in the program's directory
  const unsigned char* record;  // a byte-set record holding the file's exact bytes
  const unsigned char* digest;  // its SHA-256 where the release's options need it, else null

  const unsigned char* bytes() const { return RecordBytes(record); }
  size_t size() const { return RecordSize(record); }
};

// What installation writes, in this order: the archive, then the game executable. Removal deletes
// the archive only.
constexpr int kInstalledPayloadCount = 2;
constexpr int kArchivePayload = 0;
const PatchPayload& InstalledPayload(int index);
