#include "platform/process/pure/command_line.h"

const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    // A quoted name ends at the next quote, blanks and all.
    for (++at; *at && *at != L'"'; ++at) {
    }
    if (*at) ++at;
  } else {
    while (*at && *at != L' ' && *at != L'\t') ++at;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}
