// Makes one release: checks every input the release file names, then writes the generic program
// with the release's resources and section into OUTDIR/<output>, through a temporary file that
// replaces the target only once it is complete (and signed, where asked).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/release_spec.h"

// What the 32-bit program can carry. Measured on the 32-bit route here (qemu-i386 and 32-bit
// Wine, scripts/payload-limit): the program still starts and installs with 1,068,359,375 bytes
// of payload and no longer starts with 1,069,335,937, when its image would reach past the first
// gigabyte of the address space. The limit keeps a margin below that.
constexpr std::uint64_t kPayloadLimit = 1000000000;

struct ReleaseJob {
  ReleaseSpec spec;
  std::filesystem::path genericProgram;
  std::filesystem::path outputFolder;
  std::uint64_t payloadLimit = kPayloadLimit;
  // Called after each piece of a payload is read, with its key and how far it is read: a seam for
  // the tests that change a file while it is read.
  std::function<void(const std::string& key, std::uint64_t read)> afterPiece;
};

struct ReleaseResult {
  std::vector<std::string> faults;  // "key: fault", one per wrong input; empty when made
  // "key: what to do", one a fact, for what the game may not read (archive_warnings.h); they
  // never stop the release.
  std::vector<std::string> warnings;
  std::filesystem::path release;
  std::uint64_t size = 0;
  std::string sha256;
};

// `report` receives one line per input checked.
ReleaseResult MakeRelease(const ReleaseJob& job,
                          const std::function<void(const std::string&)>& report);

// Every value that went into the release (JSON, paths absolute): the release file's keys and
// what the release derived from them (the originals folder), so not a release file.
std::string RecordOf(const ReleaseSpec& spec);

// The release file's path in the form the file system takes, from UTF-8.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Of(const std::filesystem::path& path);
