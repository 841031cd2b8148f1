#pragma once

#include "payloads/release.h"
#include "platform/platform.h"

// The program's only window, as a description the platform layer builds it from: the release
// gives its title and picture.
WindowDescription MainWindowOf(const Release& release);
