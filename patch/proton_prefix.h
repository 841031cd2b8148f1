// Under Proton every Steam game runs in a Wine prefix of its own and reads only that prefix's
// registry: the DLL overrides installation sets in another prefix never reach the game. A run
// that is not in the game's prefix tells the player how the game gets them all the same.
#pragma once

#include "platform/text/pure/owned_string.h"

// `text`, and where the release overrides DLLs under Wine, the game is a Steam library's and this
// run is not in its Proton prefix, a paragraph after it that says so: the game's launch option
// that gives it the overrides, or the command that runs the program in the game's prefix.
// `text` alone on Windows, and wherever nothing says which game the folder is.
Text WithGamesPrefixAdvice(const char* text);
