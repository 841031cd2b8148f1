#include "patch/originals_record.h"

#include <string.h>

#include "format/file_name_case.h"
#include "format/originals_record_lines.h"
#include "payloads/release.h"
#include "platform/text/pure/ascii_case.h"

namespace {
const char* const kKept = kRecordKept;
const char* const kWrote = kRecordWrote;
const char* const kMade = kRecordMade;
const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kHexDigits[] = "0123456789abcdef";
constexpr size_t kHexLength = 2 * kFileDigestSize;

// The carriage return counts as a blank, so a CRLF line loses it in TrimEnd, since parsing splits
// at the line feed alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int HexValue(char c) {
  // Zero is ruled out first because strchr also finds the string's terminating zero, which would
  // give the value 16.
  const char* at = c ? strchr(kHexDigits, LowerAscii(c)) : nullptr;
  return at ? static_cast<int>(at - kHexDigits) : -1;
}

// The part of a line still to be read.
struct Span {
  const char* at;
  size_t length;

  void SkipBlanks() {
    while (length > 0 && IsBlank(*at)) ++at, --length;
  }
  void TrimEnd() {
    while (length > 0 && IsBlank(at[length - 1])) --length;
  }
  // Takes the word up to the next blank.
  Span Word() {
    size_t wordLength = 0;
    while (wordLength < length && !IsBlank(at[wordLength])) ++wordLength;
    const Span word = {at, wordLength};
    at += wordLength;
    length -= wordLength;
    return word;
  }
  // The record's own words, in any ASCII letter case.
  bool Is(const char* word) const {
    return strlen(word) == length && SameIgnoringAsciiCase(at, word, length);
  }
  // A name, as NTFS compares names.
  bool Names(const char* name) const { return SameNtfsName(at, length, name, strlen(name)); }
};

bool ReadDigest(Span hex, unsigned char (&digest)[kFileDigestSize]) {
  if (hex.length != kHexLength) return false;
  for (size_t i = 0; i < kFileDigestSize; ++i) {
    const int high = HexValue(hex.at[2 * i]), low = HexValue(hex.at[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // "a7" gives 10 << 4 | 7, which is 167.
    digest[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

int PayloadNamed(Span name) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (name.Names(InstalledPayload(i).fileName)) return i;
  return -1;
}

// The file of that name that this release no longer carries, added where the record has none
// yet; null past the most a record can account for.
DroppedFile* DroppedNamed(Span name, OriginalsRecord& record) {
  for (int i = 0; i < record.droppedCount; ++i)
    if (name.Names(record.dropped[i].name.c_str())) return &record.dropped[i];
  if (record.droppedCount == static_cast<int>(kMaxPayloads)) return nullptr;
  DroppedFile& added = record.dropped[record.droppedCount++];
  added.name = static_cast<Text&&>(Text().Append(name.at, name.length));
  return &added;
}

// The line of `folder` in a list of names, one a line; null where it has none.
const char* LineOf(const Text& list, const char* folder) {
  const size_t length = strlen(folder);
  for (const char* line = list.c_str(); *line;) {
    const char* end = strchr(line, '\n');
    const size_t lineLength = static_cast<size_t>(end - line);
    if (SameNtfsName(line, lineLength, folder, length)) return line;
    line = end + 1;
  }
  return nullptr;
}

void AppendLine(Text& text, const char* fact, const unsigned char (&digest)[kFileDigestSize],
                const char* name, size_t nameLength) {
  FormatRecordFileLine(text.Extend(FormatRecordFileLine(nullptr, fact, digest, name, nameLength)),
                       fact, digest, name, nameLength);
}

void AppendFacts(Text& text, const PayloadFacts& facts, const char* name) {
  if (facts.kept) AppendLine(text, kKept, facts.original, name, strlen(name));
  if (facts.wrote) AppendLine(text, kWrote, facts.written, name, strlen(name));
}

// Takes one fact into the record; false when the line is not one, or contradicts an earlier one.
bool ReadLine(Span line, OriginalsRecord& record) {
  line.SkipBlanks();
  line.TrimEnd();
  if (line.length == 0) return true;
  const Span fact = line.Word();
  line.SkipBlanks();
  if (fact.Is(kMade)) {
    // Only a folder a file may lie in: removal takes it away.
    const Text folder = static_cast<Text&&>(Text().Append(line.at, line.length));
    if (!IsPayloadName(folder.c_str()) || strchr(folder.c_str(), '\n')) return false;
    record.AddMade(folder.c_str());
    return true;
  }
  const bool kept = fact.Is(kKept);
  if (!kept && !fact.Is(kWrote)) return false;
  unsigned char digest[kFileDigestSize];
  if (!ReadDigest(line.Word(), digest)) return false;
  line.SkipBlanks();
  const int index = PayloadNamed(line);
  PayloadFacts* found = index >= 0 ? &record.files[index] : nullptr;
  if (!found) {
    // Removal gives back what the line says: never a file outside the game's folder.
    if (!IsPayloadName(Text().Append(line.at, line.length).c_str())) return false;
    DroppedFile* dropped = DroppedNamed(line, record);
    if (!dropped) return false;
    found = &dropped->facts;
  }
  PayloadFacts& facts = *found;
  bool& known = kept ? facts.kept : facts.wrote;
  unsigned char* stored = kept ? facts.original : facts.written;
  if (known && memcmp(stored, digest, kFileDigestSize) != 0) return false;
  known = true;
  memcpy(stored, digest, kFileDigestSize);
  return true;
}
}  // namespace

bool OriginalsRecord::empty() const {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (files[i].any()) return false;
  for (int i = 0; i < droppedCount; ++i)
    if (dropped[i].facts.any()) return false;
  return madeFolders.empty();
}

bool OriginalsRecord::Made(const char* folder) const { return LineOf(madeFolders, folder); }

// A folder already listed, in whatever letter case, keeps its first spelling and place.
void OriginalsRecord::AddMade(const char* folder) {
  if (!Made(folder)) madeFolders.Append(folder).Append("\n");
}

void OriginalsRecord::ForgetMade(const char* folder) {
  const char* line = LineOf(madeFolders, folder);
  if (!line) return;
  const size_t at = static_cast<size_t>(line - madeFolders.c_str());
  Text rest;
  // The line as it was written: NTFS may take it for `folder` in another length.
  rest.Append(madeFolders.c_str(), at).Append(strchr(line, '\n') + 1);
  madeFolders = static_cast<Text&&>(rest);
}

// The text needs no terminating zero, as reading is bounded by `length`. The record is reset
// first, and after a failure it may hold the facts of the lines before the bad one.
bool ParseOriginalsRecord(const char* text, size_t length, OriginalsRecord& record) {
  record = OriginalsRecord();
  const size_t markLength = sizeof kByteOrderMark - 1;
  if (length >= markLength && memcmp(text, kByteOrderMark, markLength) == 0)
    text += markLength, length -= markLength;
  // A zero byte is no part of a text a person saved.
  if (memchr(text, 0, length)) return false;
  while (length > 0) {
    const char* end = static_cast<const char*>(memchr(text, '\n', length));
    const size_t lineLength = end ? static_cast<size_t>(end - text) : length;
    if (!ReadLine({text, lineLength}, record)) return false;
    // A last line without a line feed adds nothing here, which keeps `length` from wrapping below
    // zero.
    const size_t step = lineLength + (end ? 1 : 0);
    text += step;
    length -= step;
  }
  return true;
}

Text FormatOriginalsRecord(const OriginalsRecord& record) {
  Text text;
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    AppendFacts(text, record.files[i], InstalledPayload(i).fileName);
  for (int i = 0; i < record.droppedCount; ++i)
    AppendFacts(text, record.dropped[i].facts, record.dropped[i].name.c_str());
  for (const char* line = record.madeFolders.c_str(); *line;) {
    const char* end = strchr(line, '\n');
    const size_t length = static_cast<size_t>(end - line);
    FormatRecordMadeLine(text.Extend(FormatRecordMadeLine(nullptr, line, length)), line, length);
    line = end + 1;
  }
  return text;
}
