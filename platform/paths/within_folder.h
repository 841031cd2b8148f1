// The game folder is the player's, and anything in it may be a link to elsewhere. The program
// touches only what lies in its own folder, never through a link: these steps refuse a path on
// which a name below the program's folder is a link (kLinkRefusal) or a file stands where a folder
// belongs (kWrongKindRefusal), and open, delete and check files as themselves.
#pragma once

#include <windows.h>

#include "platform/text/pure/owned_string.h"

// Why the path may not be used, or 0: each name below the program's folder is looked at in turn,
// up to the first that is not there.
DWORD WayRefusal(const WideText& path);
// Whether a link stands at the path or on its way: something is there, whatever lies behind it.
bool LinkOnTheWay(const WideText& path);
// CreateFileW on the path as itself: refused on a link (never followed: a link at its end is
// opened as the link, then refused) or where the opened file is not where its path says below the
// program's folder (a new file is then deleted again). INVALID_HANDLE_VALUE with the last error
// set on failure.
HANDLE OpenWithin(const WideText& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                  SECURITY_ATTRIBUTES* security = nullptr);
// Deletes the file at the path, opened as itself: never a link, never a folder. 0, or the error.
DWORD DeleteWithin(const WideText& path);
