// The lines of the record that installation keeps beside the originals it kept,
// "<originals folder>\record.txt": one fact a line, the name last, so that any name reads back:
//   kept <64 hex digits> Tarnwick.exe
//   wrote <64 hex digits> Tarnwick.exe
//   made plugin
// Written by the program (patch/originals_record.cpp); the release kit formats the longest record
// a release can write, to refuse one the program could not read back.
#pragma once

#include <stddef.h>

#include "format/digest.h"

inline constexpr char kRecordKept[] = "kept";
inline constexpr char kRecordWrote[] = "wrote";
inline constexpr char kRecordMade[] = "made";

// The largest record the program reads; a larger one is taken as damaged.
inline constexpr size_t kMostRecordBytes = 1024 * 1024;

// Copies `text` to `out + at`, or only counts it where `out` is null; returns where the line goes
// on.
inline size_t FormatRecordWord(char* out, size_t at, const char* text, size_t length) {
  if (out)
    for (size_t i = 0; i < length; ++i) out[at + i] = text[i];
  return at + length;
}

inline size_t WordLength(const char* word) {
  size_t length = 0;
  while (word[length]) ++length;
  return length;
}

// "FACT <hex> NAME\n", written to `out` where it is not null; returns its byte count.
inline size_t FormatRecordFileLine(char* out, const char* fact,
                                   const unsigned char (&digest)[kDigestSize], const char* name,
                                   size_t nameLength) {
  static const char kHex[] = "0123456789abcdef";
  size_t at = FormatRecordWord(out, 0, fact, WordLength(fact));
  at = FormatRecordWord(out, at, " ", 1);
  for (size_t i = 0; i < kDigestSize; ++i) {
    const char pair[2] = {kHex[digest[i] >> 4], kHex[digest[i] & 0xF]};
    at = FormatRecordWord(out, at, pair, 2);
  }
  at = FormatRecordWord(out, at, " ", 1);
  at = FormatRecordWord(out, at, name, nameLength);
  return FormatRecordWord(out, at, "\n", 1);
}

// "made FOLDER\n", the same way.
inline size_t FormatRecordMadeLine(char* out, const char* folder, size_t folderLength) {
  size_t at = FormatRecordWord(out, 0, kRecordMade, WordLength(kRecordMade));
  at = FormatRecordWord(out, at, " ", 1);
  at = FormatRecordWord(out, at, folder, folderLength);
  return FormatRecordWord(out, at, "\n", 1);
}
