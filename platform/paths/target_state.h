// What stands at a full path now.
#pragma once

#include "platform/paths/pure/refusals.h"
#include "platform/text/pure/owned_string.h"

TargetState StateOf(const WideText& path);
// Whether a file is there: a link, a pipe or a device at the path or on its way counts as one,
// whatever lies behind it.
bool FileExistsAt(const WideText& path);
// Whether a folder is there, or a link, a pipe or a device at the path or on its way.
bool FolderExistsAt(const WideText& path);
