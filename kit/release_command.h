// release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE [OUTDIR]
//
// Makes the release a release file describes. Keys the file leaves out take this game's values,
// from FOLDER/release.json. Both default to what lies in the kit's folder: generic-program.exe
// and defaults/.
// --record FILE: also writes every value that went into the release to FILE (JSON; not a
// release file: it also holds what the release derived, such as the originals folder).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The command's exit code: 0 made, 1 a fault, 2 a usage error. Reports go to stdout and stderr.
int RunRelease(const std::vector<std::string>& arguments, const std::filesystem::path& kitFolder);
