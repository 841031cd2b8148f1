// What a failed file operation tells the program: the kind of fault, and the system's own
// description of it in the user's language.
#pragma once

#include "platform/platform.h"

FileOutcome FailureOutcome(unsigned long systemError);
// The same, where the program knows better than the code what the fault is.
FileOutcome FailureOutcome(FileFault fault, unsigned long systemError);
