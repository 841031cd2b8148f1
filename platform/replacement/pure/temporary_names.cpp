#include "platform/replacement/pure/temporary_names.h"

#include "format/file_name_case.h"
#include "format/temporary_name.h"

namespace {
const wchar_t* const kSuffix = kTemporaryNameSuffix;
constexpr size_t kSuffixLength = kTemporaryNameSuffixLength;
constexpr size_t kDigits = kTemporaryNameDigits;

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// The target's name as NTFS compares names.
bool SameName(const wchar_t* a, const wchar_t* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (NtfsUpperCodePoint(static_cast<uint32_t>(a[i])) !=
        NtfsUpperCodePoint(static_cast<uint32_t>(b[i])))
      return false;
  return true;
}

// The suffix this program adds, in any ASCII letter case.
bool SameIgnoringCase(const wchar_t* a, const wchar_t* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

size_t LengthOf(const wchar_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}
}  // namespace

WideText TemporaryPath(const WideText& target, unsigned long unique) {
  WideText path;
  path.Append(target).Append(L".");
  wchar_t* digits = path.Extend(kDigits);
  // Highest digit first, padded with zeros: 0x1a2b becomes 00001a2b.
  for (size_t i = 0; i < kDigits; ++i)
    digits[i] = L"0123456789abcdef"[(unique >> (4 * (kDigits - 1 - i))) & 0xF];
  path.Append(kSuffix);
  return path;
}

bool IsTemporaryOf(const wchar_t* name, const wchar_t* targetName) {
  const size_t length = LengthOf(name), targetLength = LengthOf(targetName);
  if (length < targetLength + kSuffixLength || !SameName(name, targetName, targetLength) ||
      !SameIgnoringCase(name + length - kSuffixLength, kSuffix, kSuffixLength))
    return false;
  const size_t middle = length - targetLength - kSuffixLength;
  if (middle == 0) return true;  // the older fixed name
  if (middle != kDigits + 1 || name[targetLength] != L'.') return false;
  for (size_t i = 1; i <= kDigits; ++i)
    if (!IsHexDigit(name[targetLength + i])) return false;
  return true;
}

// The pattern is wider than IsTemporaryOf: a.exe*.installing also finds a.exe.bak.installing, so
// each name found must still be tested before it is deleted.
WideText TemporariesPattern(const WideText& target) {
  WideText pattern;
  pattern.Append(target).Append(L"*").Append(kSuffix);
  return pattern;
}

WideText FolderTemporariesPattern(const wchar_t* folder, size_t length) {
  WideText pattern;
  pattern.Append(folder, length).Append(L"\\*").Append(kSuffix);
  return pattern;
}
