// The files the program carries and installs beside itself.
#pragma once

#include <stddef.h>

#include "format/byte_set_record.h"

struct PatchPayload {
  const char* fileName;         // beside the program; "<folder>\\<name>" in a folder there
  const unsigned char* record;  // a byte-set record holding the file's exact bytes
  const unsigned char* digest;  // its SHA-256
  // Where nothing was kept of what it replaced, removal deletes it (the archive, a file the group
  // marks so, where it holds the payload's bytes) or leaves it (the game executable: the player is
  // never left without one).
  bool goesOnRemoval;
  bool isArchive;         // the patch archive, which removal deletes whatever it holds
  bool isGameExecutable;  // the game's program, which the editions describe

  const unsigned char* bytes() const { return RecordBytes(record); }
  size_t size() const { return RecordSize(record); }
};

// What installation writes, in this order: the archive, the further files, the game executable.
int InstalledPayloadCount();
const PatchPayload& InstalledPayload(int index);
