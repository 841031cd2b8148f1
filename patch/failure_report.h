// Tells the player which file an operation could not write or delete, why, and what to do.
#pragma once

#include "platform/platform.h"

// Appends one failed file to `report`: its name, the system's reason and the remedy.
void AppendFailure(Text& report, const char* fileName, const FileOutcome& outcome);
