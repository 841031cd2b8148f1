// The two files the program carries and installs beside itself.
#pragma once

#include "platform/platform.h"

struct PatchPayload {
  AnsiText targetName;          // appended to the run directory; begins with a backslash
  const unsigned char* record;  // a byte-set record holding the file's exact bytes
};

extern const PatchPayload ArchivePayload;
extern const PatchPayload GameExecutablePayload;
