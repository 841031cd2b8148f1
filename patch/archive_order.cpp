#include "patch/archive_order.h"

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the name at `at` goes on with `word` (lower case), ASCII letter case aside; `at` then
// points past it.
bool Takes(const char*& at, const char* word) {
  const char* from = at;
  for (; *word; ++from, ++word)
    if (LowerAscii(*from) != *word) return false;
  at = from;
  return true;
}
}  // namespace

unsigned long ArchiveNumberOf(const char* name) {
  const char* at = name;
  if (!Takes(at, "patch") || *at < '1' || *at > '9') return 0;
  unsigned long number = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (number > kLastArchiveNumber / 10) return 0;
    number = number * 10 + static_cast<unsigned long>(*at - '0');
  }
  if (!Takes(at, ".xp3") || *at || number < kFirstArchiveNumber) return 0;
  return number;
}

Text ArchiveNameOf(unsigned long number) {
  Text name("patch");
  name.AppendDecimal(number);
  return static_cast<Text&&>(name.Append(".xp3"));
}
