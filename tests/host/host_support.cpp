// What the pure platform code needs from its surroundings, in a native test binary.
#include <stdio.h>
#include <stdlib.h>

#include "platform/internal.h"

void RaiseFatalError(FatalReason) {
  fputs("fatal error\n", stderr);
  abort();
}
