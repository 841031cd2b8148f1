// What a failed file operation tells the program: the kind of fault, and the system's own
// description of it in the user's language.
#pragma once

#include "platform/platform.h"

FileOutcome FailureOutcome(unsigned long systemError);
