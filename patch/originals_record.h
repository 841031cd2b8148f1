// The record that installation keeps beside the originals it kept: for each file it wrote, the
// SHA-256 of what it wrote and of the original it kept, if any, and the folders it made for its
// files. One line a fact, the name last, so that any name reads back:
//   kept <64 hex digits> Tarnwick.exe
//   wrote <64 hex digits> Tarnwick.exe
//   made plugin
#pragma once

#include "format/release_layout.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

struct PayloadFacts {
  bool wrote = false;  // installation wrote (or was about to write) the payload, `written`
  bool kept = false;   // the file it replaced is kept in the originals folder, `original`
  unsigned char written[kFileDigestSize] = {};
  unsigned char original[kFileDigestSize] = {};
  bool any() const { return wrote || kept; }
};

// A file that an earlier version of the patch installed and this release no longer carries: its
// original is given back all the same.
struct DroppedFile {
  Text name;
  PayloadFacts facts;
};

struct OriginalsRecord {
  PayloadFacts files[kMaxPayloads];  // by payload number
  DroppedFile dropped[kMaxPayloads];
  int droppedCount = 0;
  // The folders installation made, one name a line, in the order made: removal takes them away
  // again once they are empty, and never a folder that was there before.
  Text madeFolders;
  bool empty() const;
  bool Made(const char* folder) const;
  void AddMade(const char* folder);
  void ForgetMade(const char* folder);
};

// Reads the record as a person may have saved it again: line ends LF or CRLF, a byte order mark,
// digests and words in either letter case, blank lines, blanks around a line. False when `length`
// bytes hold anything else, such as a line cut short, two that disagree, or a name that leads out
// of the game's folder: then none of it is to be trusted.
bool ParseOriginalsRecord(const char* text, size_t length, OriginalsRecord& record);
Text FormatOriginalsRecord(const OriginalsRecord& record);
