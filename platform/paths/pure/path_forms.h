// Full paths as Windows takes them, kept free of Windows calls so they can be tested natively.
#pragma once

#include <stddef.h>

#include "platform/text/pure/owned_string.h"

// The directory part of an executable's full path: the length before its last backslash, 0 when
// there is none. A drive root leaves the bare drive ("C:").
size_t DirectoryLength(const wchar_t* path);
// The form in which Windows takes a full path of any length, the \\?\ prefix (\\?\UNC\ for a
// network path). Given once to the program's folder, it covers every path built beside it, a
// temporary name's longer one included.
WideText ExtendedLengthForm(const WideText& path);
// The plain form of a path in the extended one, as other programs name it (C:\..., \\server\...).
WideText PlainForm(const WideText& path);
// Where the walk over the names of `path` that lie below `folder` (a full path with its trailing
// separator) starts: right past the folder when the path lies in it. A path elsewhere is walked
// from its own bare name only: nothing else of it is the program's to judge.
size_t FirstNameBelow(const WideText& path, const WideText& folder);
// Where the name that starts at `at` ends: at the next separator or the path's end. The folders
// on the way end at each separator; the last name ends at the path's end.
size_t NameEnd(const wchar_t* path, size_t at);
