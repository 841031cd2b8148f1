// The two files the program carries and installs beside itself.
#pragma once

struct PatchPayload {
  const char* fileName;         // in the program's directory
  const unsigned char* record;  // a byte-set record holding the file's exact bytes
};

extern const PatchPayload ArchivePayload;
extern const PatchPayload GameExecutablePayload;
