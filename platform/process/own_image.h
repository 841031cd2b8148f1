// The program's own file behind its mapped image: bytes of a section can be read from the file a
// piece at a time instead of through the image, whose pages, once touched, stay in the working set.
#pragma once

#include <stddef.h>
#include <windows.h>

// Where the file holds [bytes, bytes + size): true, with its offset, when that lies wholly in one
// section's raw data.
bool OwnFileOffsetOf(const unsigned char* bytes, size_t size, ULONGLONG& offset);
// The program's own file, open for reading, once it is seen to begin with the very headers the
// image was made from; INVALID_HANDLE_VALUE otherwise.
HANDLE OpenOwnFile();
