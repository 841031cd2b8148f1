// The game folder is the player's, and anything in it may be a link to elsewhere. The program
// touches only what lies in its own folder, never through a link: these steps refuse a path on
// which a name below the program's folder is a link (kLinkRefusal), a file stands where a folder
// belongs (kWrongKindRefusal) or something that is neither stands (kNotAFileRefusal), and open,
// delete and check files as themselves.
#pragma once

#include <windows.h>

#include "platform/text/pure/owned_string.h"

// Whether a pipe or a device stands at the path. Windows gives no attributes of some (under Wine,
// one made on the Unix side fails with ERROR_INVALID_PARAMETER), yet they are there.
bool IsPipeOrDevice(const WideText& path);
// Why the path may not be used, or 0: each name below the program's folder is looked at in turn,
// up to the first that is not there. `faultEnd`, where given, gets where the refused name ends.
DWORD WayRefusal(const WideText& path, size_t* faultEnd = nullptr);
// Whether a link, a pipe or a device stands at the path or on its way: something is there,
// whatever lies behind it.
bool StandsInTheWay(const WideText& path);
// Where the name at fault on a refused path ends: the path's length when it is the last name.
size_t FaultEnd(const WideText& path);
// The path up to `end`, as the program names files: below its folder.
Text NameBelowProgramFolder(const WideText& path, size_t end);
// CreateFileW on the path as itself: refused on a link (never followed: a link at its end is
// opened as the link, then refused) or where the opened file is not where its path says below the
// program's folder (a new file is then deleted again). INVALID_HANDLE_VALUE with the last error
// set on failure.
HANDLE OpenWithin(const WideText& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                  SECURITY_ATTRIBUTES* security = nullptr);
// Deletes the file at the path, opened as itself: never a link, never a folder. 0, or the error.
DWORD DeleteWithin(const WideText& path);
