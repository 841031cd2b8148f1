// The claim one copy of the program holds on its game folder while it installs or removes: an
// event object that only exists while a copy holds it, named after the folder.
#pragma once

#include "platform/text/pure/owned_string.h"

// The object's name for a folder's path: the path upper-cased as Windows compares names, then
// hashed, since a path may be longer than an object's name may be. Empty when it cannot be made.
WideText FolderClaimName(const WideText& folder);
