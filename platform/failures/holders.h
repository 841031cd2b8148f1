// Who holds a file that could not be replaced or deleted, where Windows can say: the game itself
// when the file is a running program's own image, and other programs through the Restart
// Manager (Windows Vista and later; it names nobody under Wine).
#pragma once

#include "platform/platform.h"

Holders WhoHolds(const WideText& path);
