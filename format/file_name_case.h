// Names compared as NTFS compares them: each UTF-16 unit upper-cased by its table, which holds
// Unicode's simple upper-case mappings of the Basic Multilingual Plane (tools/ntfs_upper_table.py
// makes it at build time from Unicode's data). Code points outside that plane, written as two
// units, are compared as they are, and no letter becomes two (ß stays ß). Shared by the release
// kit, which refuses two names NTFS takes for one, and the program, which matches names by it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "format/ntfs_upper_table.h"

// The upper case NTFS gives one UTF-16 unit.
inline uint16_t NtfsUpper(uint16_t unit) {
  if (unit < 0x80) return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 32) : unit;
  size_t low = 0, high = kUpperCaseRunCount;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (kUpperCaseRuns[middle].last < unit)
      low = middle + 1;
    else
      high = middle;
  }
  if (low == kUpperCaseRunCount) return unit;
  const UpperCaseRun& run = kUpperCaseRuns[low];
  if (unit < run.first || (unit - run.first) % run.step != 0) return unit;
  return static_cast<uint16_t>(unit + run.delta);
}

// The same for a code point, or a wide character of a 32-bit wchar_t: past the plane it stays.
inline uint32_t NtfsUpperCodePoint(uint32_t c) {
  return c > 0xFFFF ? c : NtfsUpper(static_cast<uint16_t>(c));
}

// The code point of UTF-8 at `text[*at]`, one of `length` bytes, and `*at` moved past it. A byte
// that starts no valid sequence is taken alone, as a value past every code point, so that it
// equals only the same byte.
inline uint32_t NextNameCodePoint(const char* text, size_t length, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  size_t count = 0;
  uint32_t c = lead;
  if (lead >= 0xC2 && lead <= 0xDF)
    count = 2, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    count = 3, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    count = 4, c = lead & 0x07;
  const uint32_t alone = 0x110000 + lead;
  if (lead < 0x80) {
    ++*at;
    return lead;
  }
  if (count == 0 || *at + count > length) {
    ++*at;
    return alone;
  }
  for (size_t k = 1; k < count; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[*at + k]);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return alone;
    }
    c = c << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no text.
  if ((count == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (count == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    ++*at;
    return alone;
  }
  *at += count;
  return c;
}

// Whether NTFS takes two UTF-8 names (or paths, their levels joined by '\') of `aLength` and
// `bLength` bytes for one. Their byte lengths may differ: "ı" (two bytes) is "I" (one).
inline bool SameNtfsName(const char* a, size_t aLength, const char* b, size_t bLength) {
  size_t i = 0, j = 0;
  while (i < aLength && j < bLength) {
    // Names of one release mostly share their folders' bytes: those need no table.
    if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
      ++i, ++j;
      continue;
    }
    if (NtfsUpperCodePoint(NextNameCodePoint(a, aLength, &i)) !=
        NtfsUpperCodePoint(NextNameCodePoint(b, bLength, &j)))
      return false;
  }
  return i == aLength && j == bLength;
}

inline size_t NameLength(const char* name) {
  size_t length = 0;
  while (name[length]) ++length;
  return length;
}

// The same for two zero-terminated names.
inline bool SameNtfsName(const char* a, const char* b) {
  return SameNtfsName(a, NameLength(a), b, NameLength(b));
}
