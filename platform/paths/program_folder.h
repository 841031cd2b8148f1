// The folder that holds the program's executable. The program is run from the game's folder, and
// every file it looks for, writes or deletes is there, whatever the current directory is.
#pragma once

#include <windows.h>

#include "platform/text/pure/owned_string.h"

// The executable's own full path.
WideText ExecutablePath();
// Learns the folder from the executable's path and makes it the current directory.
void EstablishProgramFolder();
// Takes `directory` (a full path without its trailing separator) as the program's folder.
void UseProgramFolder(const WideText& directory);
// The folder's full path in the form every path built beside it has, with its separator.
const WideText& ProgramFolder();
// Where the folder really is, as GetFinalPathNameByHandleW names it, taken once: the folder may
// itself be a link (a game library on another drive); everything the program opens must lie
// below this. Empty when the system could not say.
const WideText& ProgramFolderFinalPath();
// The full path of a file in the folder, in the form Windows takes at any length.
WideText PathBesideProgram(const char* name);
// Where an open file really is (GetFinalPathNameByHandleW); empty when the system cannot say.
WideText FinalPathOf(HANDLE file);
