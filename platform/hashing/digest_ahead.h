// A file's SHA-256 worked out before it is asked for: reading a game executable of tens of
// megabytes takes longer than a click may wait.
#pragma once

#include "platform/platform.h"

// Starts reading the file at `path` on a thread of its own, for `name`; the work for an earlier
// name is let go.
void StartDigestAhead(const char* name, WideText path);
// The digest worked out for `name`, once the thread is done, while the file is still the one it
// read; false when there is none.
bool TakeDigestAhead(const char* name, unsigned char (&digest)[kFileDigestSize]);
