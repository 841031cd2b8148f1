// Removing a file beside the program, as removal and its elevated run both do.
#pragma once

#include "platform/platform.h"

// Deletes the file; it counts as removed when nothing stands at its name afterwards, also when
// something else removed it meanwhile.
FileOutcome RemoveFileBesideProgram(const char* name);
