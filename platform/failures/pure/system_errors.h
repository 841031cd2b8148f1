// What the system's error code of a failed file operation means to the program: the fault the
// player is told of, and whether the failure may pass by itself. Kept free of Windows calls so it
// can be tested natively; the codes are Windows' own.
#pragma once

#include "platform/paths/pure/refusals.h"
#include "platform/platform.h"

// Only failures come here: an error code of 0 (none recorded) is still a failure.
FileFault FileFaultOf(unsigned long systemError);
// The same, knowing what stands at the path: access denied to a writable file, or where no file
// is yet (in its folder), is a protected folder's, not a read-only file's; any failure on a pipe
// or a device is that it is no file.
FileFault FileFaultOf(unsigned long systemError, TargetState target);
// Whether the failure may pass by itself, as when another program holds the file for a moment.
bool MayPassBySelf(unsigned long systemError, TargetState target);
