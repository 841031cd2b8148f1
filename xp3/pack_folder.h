// xp3tool pack: a folder's files into an archive the engine reads. This is the command's own host
// side (the folder walk, the files' reading, the threads and the output file); the format's rules
// come from the XP3 library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PackOutcome {
  // Plain lines, each naming the file and what to do; none when the archive was written.
  std::vector<std::string> faults;
  // Warnings about an archive that was written.
  std::vector<std::string> notes;
  std::uint64_t files = 0;
  std::uint64_t segments = 0;
  std::uint64_t bytes = 0;
};

// Packs every file below `folder` into `out` (written beside it under a temporary name, then
// renamed). `threads` 0: one a core, at most 16.
PackOutcome PackFolder(const std::filesystem::path& folder, const std::filesystem::path& out,
                       unsigned threads = 0);
