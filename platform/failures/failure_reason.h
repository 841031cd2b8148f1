// What a file operation tells the program: success, or the kind of fault with the system's own
// description of it in the user's language.
#pragma once

#include "platform/platform.h"

FileOutcome Success();
FileOutcome FailureOutcome(unsigned long systemError);
// The same, where the program knows better than the code what the fault is.
FileOutcome FailureOutcome(FileFault fault, unsigned long systemError);
// The same, naming a link, a file or a pipe on the way of the path it failed on.
FileOutcome FailureOn(const WideText& path, unsigned long systemError);
// A step refused by the system, judged by what stands at the path; a link, a file or a pipe on
// its way is the item named at fault.
FileOutcome Refused(const WideText& path, unsigned long systemError);
// A failed step on the target itself, with who holds it.
FileOutcome TargetFailure(const WideText& path, unsigned long systemError);
// The same on the source of a copy or a move, which the step does not name: it is named at fault.
FileOutcome SourceFailure(const WideText& source, unsigned long systemError);
