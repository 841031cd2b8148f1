// File operations on full paths (PathBesideProgram); the program's logic reaches them through
// the `BesideProgram` operations of the seam. Every failure is reported with the system's error
// code behind it.
#pragma once

#include <stddef.h>

// With FileExistsAt, which tells whether there is a file to replace.
#include "platform/paths/target_state.h"
#include "platform/platform.h"

// The new content goes to a temporary file beside the target, which then replaces the target in
// one step: a failed write (a full disk) leaves the old file whole instead of half written.
FileOutcome WriteWholeFile(const WideText& path, const unsigned char* bytes, size_t size);
// Deletes the file, and first the temporaries interrupted writes of it left beside it, as a write
// does. Never a link, never a folder.
FileOutcome DeleteFileAt(const WideText& path);
// Whether the file, read back, holds exactly these bytes: security software may take away or
// change a new program the moment it appears, and the player must not be told it was installed.
FileOutcome CheckFileHolds(const WideText& path, const unsigned char* bytes, size_t size);
