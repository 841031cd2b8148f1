#include "platform/internal.h"

long FindLastSeparator(const char* path, LeadByteTest isLeadByte) {
  long last = -1;
  for (long at = 0; path[at];) {
    const unsigned char byte = static_cast<unsigned char>(path[at]);
    if (byte == '\\') last = at;
    // A lead byte and its trail byte form one character; a lone lead byte at the end is one too.
    at += (isLeadByte(byte) && path[at + 1]) ? 2 : 1;
  }
  return last;
}
