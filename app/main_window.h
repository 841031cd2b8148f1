#pragma once

#include "platform/platform.h"

// The program's only window, as a description the platform layer builds it from.
extern const WindowDescription MainWindow;
