// The folder that holds the program's executable. The program is run from the game's folder, and
// every file it looks for, writes or deletes is there, whatever the current directory is.
#pragma once

#include "platform/text/pure/owned_string.h"

// The executable's own full path.
WideText ExecutablePath();
// Learns the folder from the executable's path and makes it the current directory.
void EstablishProgramFolder();
// The full path of a file in the folder, in the form Windows takes at any length.
WideText PathBesideProgram(const char* name);
