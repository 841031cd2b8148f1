// Texts are malloc'd byte strings; constants of the program live in its image and are never freed.
#include <stdlib.h>
#include <string.h>

#include "platform/internal.h"
#include "platform/platform.h"

static size_t LengthOf(AnsiText text) { return text ? strlen(text) : 0; }

// An absent text joins as an empty one. The result is a new block even when both are absent, for
// ReleaseText to free.
AnsiText JoinTexts(AnsiText first, AnsiText second) {
  const size_t firstLength = LengthOf(first);
  const size_t secondLength = LengthOf(second);
  char* joined = static_cast<char*>(malloc(firstLength + secondLength + 1));
  if (!joined) RaiseFatalError(FatalReason::OutOfMemory);
  if (firstLength) memcpy(joined, first, firstLength);
  if (secondLength) memcpy(joined + firstLength, second, secondLength);
  joined[firstLength + secondLength] = '\0';
  return joined;
}

// The bytes need no terminator, since one is added here.
AnsiText CopyText(const char* bytes, size_t length) {
  char* copy = static_cast<char*>(malloc(length + 1));
  if (!copy) RaiseFatalError(FatalReason::OutOfMemory);
  if (length) memcpy(copy, bytes, length);
  copy[length] = '\0';
  return copy;
}

// Bytes compare unsigned, so 0xC3 sorts after 'z'. A prefix sorts first: "ab" against "abc" stops
// at 0 against 'c' and gives -1.
int CompareTexts(AnsiText left, AnsiText right) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(left ? left : "");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(right ? right : "");
  while (*a && *a == *b) ++a, ++b;
  if (*a == *b) return 0;
  return *a < *b ? -1 : 1;
}

// Constants in the program's image did not come from malloc, so free must not get them.
void ReleaseText(AnsiText text) {
  if (!text || IsInProgramImage(text)) return;
  free(const_cast<char*>(text));
}
