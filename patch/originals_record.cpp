#include "patch/originals_record.h"

#include <string.h>

namespace {
const char kKept[] = "kept ";
const char kWrote[] = "wrote ";
const char kHexDigits[] = "0123456789abcdef";
constexpr size_t kHexLength = 2 * kFileDigestSize;

int HexValue(char c) {
  const char* at = c ? strchr(kHexDigits, c) : nullptr;
  return at ? static_cast<int>(at - kHexDigits) : -1;
}

// The digest at the start of `hex`, followed by a space; false if there is none.
bool ReadDigest(const char* hex, unsigned char (&digest)[kFileDigestSize]) {
  for (size_t i = 0; i < kFileDigestSize; ++i) {
    const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return hex[kHexLength] == ' ';
}

int PayloadNamed(const char* name, size_t length) {
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    const char* payload = InstalledPayload(i).fileName;
    if (strlen(payload) == length && memcmp(payload, name, length) == 0) return i;
  }
  return -1;
}

void ReadLine(const char* line, size_t length, OriginalsRecord& record) {
  const bool kept = strncmp(line, kKept, sizeof kKept - 1) == 0;
  const bool wrote = strncmp(line, kWrote, sizeof kWrote - 1) == 0;
  if (!kept && !wrote) return;
  const size_t start = kept ? sizeof kKept - 1 : sizeof kWrote - 1;
  if (length <= start + kHexLength + 1) return;
  unsigned char digest[kFileDigestSize];
  if (!ReadDigest(line + start, digest)) return;
  const size_t nameStart = start + kHexLength + 1;
  const int index = PayloadNamed(line + nameStart, length - nameStart);
  if (index < 0) return;
  PayloadFacts& facts = record.files[index];
  (kept ? facts.kept : facts.wrote) = true;
  memcpy(kept ? facts.original : facts.written, digest, kFileDigestSize);
}

void AppendLine(Text& text, const char* fact, const unsigned char* digest, const char* name) {
  text.Append(fact);
  char hex[kHexLength + 1];
  for (size_t i = 0; i < kFileDigestSize; ++i) {
    hex[2 * i] = kHexDigits[digest[i] >> 4];
    hex[2 * i + 1] = kHexDigits[digest[i] & 0xF];
  }
  hex[kHexLength] = 0;
  text.Append(hex).Append(" ").Append(name).Append("\n");
}
}  // namespace

bool OriginalsRecord::empty() const {
  for (const PayloadFacts& facts : files)
    if (facts.any()) return false;
  return true;
}

OriginalsRecord ParseOriginalsRecord(const char* text) {
  OriginalsRecord record;
  while (*text) {
    const char* end = strchr(text, '\n');
    const size_t length = end ? static_cast<size_t>(end - text) : strlen(text);
    ReadLine(text, length, record);
    text += length + (end ? 1 : 0);
  }
  return record;
}

Text FormatOriginalsRecord(const OriginalsRecord& record) {
  Text text;
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    const PayloadFacts& facts = record.files[i];
    const char* name = InstalledPayload(i).fileName;
    if (facts.kept) AppendLine(text, kKept, facts.original, name);
    if (facts.wrote) AppendLine(text, kWrote, facts.written, name);
  }
  return text;
}
