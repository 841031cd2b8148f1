// release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE [OUTDIR]
//
// Makes the release a release file describes. "archive" and "game_executable" must be named;
// other keys the file leaves out take this game's values, from FOLDER/release.json, and a line
// "defaults: KEY, ..." names them. Both default to what lies in the kit's folder:
// generic-program.exe and defaults/. The release goes to OUTDIR, by default the release file's own
// folder.
// --record FILE: also writes every value that went into the release to FILE (JSON; not a
// release file: it also holds what the release derived, such as the originals folder).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Where the command's reports go, each a whole line (or lines) in UTF-8: out for what it did, err
// for faults. The entry writes them as its console or file needs.
struct ReleaseOutput {
  std::function<void(const std::string&)> out;
  std::function<void(const std::string&)> err;
};

// The command's exit code: 0 made, 1 a fault, 2 a usage error.
int RunRelease(const std::vector<std::string>& arguments, const std::filesystem::path& kitFolder,
               const ReleaseOutput& output);
