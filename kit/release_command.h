// release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE [OUTDIR]
//
// Makes the release a release file describes. "archive" and "game_executable" must be named;
// other keys the file leaves out take this game's values, from FOLDER/release.json, and a line
// "defaults: KEY, ..." names them. Both default to what lies in the kit's folder: generic-program.exe
// and defaults/.
// --record FILE: also writes every value that went into the release to FILE (JSON; not a
// release file: it also holds what the release derived, such as the originals folder).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The command's exit code: 0 made, 1 a fault, 2 a usage error. Reports go to stdout and stderr.
int RunRelease(const std::vector<std::string>& arguments, const std::filesystem::path& kitFolder);
