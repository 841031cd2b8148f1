// The record that installation keeps beside the originals it kept: for each file it wrote, the
// SHA-256 of what it wrote and of the original it kept, if any. One line a fact, the file's name
// last, so that any name reads back:
//   kept <64 hex digits> Tarnwick.exe
//   wrote <64 hex digits> Tarnwick.exe
#pragma once

#include "payloads/payloads.h"
#include "platform/platform.h"

struct PayloadFacts {
  bool wrote = false;  // installation wrote (or was about to write) the payload, `written`
  bool kept = false;   // the file it replaced is kept in the originals folder, `original`
  unsigned char written[kFileDigestSize] = {};
  unsigned char original[kFileDigestSize] = {};
  bool any() const { return wrote || kept; }
};

struct OriginalsRecord {
  PayloadFacts files[kInstalledPayloadCount];
  bool empty() const;
};

// Lines it does not understand, or about other files, are left out.
OriginalsRecord ParseOriginalsRecord(const char* text);
Text FormatOriginalsRecord(const OriginalsRecord& record);
