// What the pure platform code needs from its surroundings, in a native test binary.
#include <stdio.h>
#include <stdlib.h>

#include "platform/internal.h"

extern "C" char __executable_start[];
extern "C" char _end[];

bool IsInProgramImage(const void* address) {
  const char* at = static_cast<const char*>(address);
  return at >= __executable_start && at < _end;
}

void RaiseFatalError(FatalReason) {
  fputs("fatal error\n", stderr);
  abort();
}
