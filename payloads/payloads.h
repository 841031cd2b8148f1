// The two files the program carries and installs beside itself.
#pragma once

#include <stddef.h>

#include "payloads/byte_set_record.h"

struct PatchPayload {
  const char* fileName;         // in the program's directory
  const unsigned char* record;  // a byte-set record holding the file's exact bytes

  const unsigned char* bytes() const { return RecordBytes(record); }
  size_t size() const { return RecordSize(record); }
};

extern const PatchPayload ArchivePayload;
extern const PatchPayload GameExecutablePayload;

// What installation writes, in that order; removal deletes the archive only.
inline const PatchPayload* const InstalledPayloads[] = {&ArchivePayload, &GameExecutablePayload};
constexpr int kInstalledPayloadCount = sizeof InstalledPayloads / sizeof InstalledPayloads[0];
