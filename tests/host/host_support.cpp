// What the pure platform code needs from its surroundings, in a native test binary.
#include <stdio.h>
#include <stdlib.h>

#include "platform/fatal/fatal_error.h"

void RaiseFatalError(FatalReason) {
  fputs("fatal error\n", stderr);
  abort();
}
