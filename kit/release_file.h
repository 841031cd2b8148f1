// The release file: a JSON object that names a release's files and gives its texts, read into a
// ReleaseSpec with every fault in it found at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/release_spec.h"

struct ReleaseFileFault {
  // The key at fault, dotted for nested ones: "version.version", "signing.pkcs12"; "" for the file
  // as a whole (it cannot be read, is not JSON, or is not an object).
  std::string key;
  // What is wrong, one line, English: "is empty", "names a file that does not exist: /abs/path".
  std::string fault;
};

// "key: fault", or the fault alone for the file as a whole, as the release program prints it.
std::string Describe(const ReleaseFileFault& fault);

// Reads the release file at `path`. "archive" and "game_executable" are required in every file
// (a file, or null for none): what a release installs is never the base's. Other keys it leaves
// out take their values from `base`; with no base every key but "signing", the options and
// "files" is required ("archive_name" only where an archive is carried). Paths in the file are
// relative to its folder and come back absolute. "signing": null drops the base's signing. Every
// fault found is returned (empty: `*spec` is complete and sound). `defaulted`, where given,
// receives the keys that took the base's values, dotted ("version.company").
std::vector<ReleaseFileFault> ReadReleaseFile(const std::filesystem::path& path,
                                              const ReleaseSpec* base, ReleaseSpec* spec,
                                              std::vector<std::string>* defaulted = nullptr);

// The same for a release file's text, its paths relative to `folder` (absolute).
std::vector<ReleaseFileFault> ReadReleaseText(const std::string& text,
                                              const std::filesystem::path& folder,
                                              const ReleaseSpec* base, ReleaseSpec* spec,
                                              std::vector<std::string>* defaulted = nullptr);
