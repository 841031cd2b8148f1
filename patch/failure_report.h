// Tells the player which file an operation could not write or delete, why, and what to do.
#pragma once

#include "platform/platform.h"

// Appends one failed file to `report` (which it releases) and returns the longer report.
// `targetName` begins with a backslash; `failure` is the system's error code.
AnsiText AppendFailure(AnsiText report, AnsiText targetName, int failure);
