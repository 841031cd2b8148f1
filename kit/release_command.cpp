#include "release_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "release_file.h"
#include "release_maker.h"

namespace fs = std::filesystem;

namespace {
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::fprintf(
      stderr,
      "usage: release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE "
      "[OUTDIR]\n"
      "  Makes the release RELEASE_FILE describes as OUTDIR/<output> "
      "(OUTDIR: build/release).\n");
  return kExitUsage;
}

int Release(const std::vector<std::string>& arguments, const fs::path& kitFolder);
}  // namespace

// Memory runs short first in the 32-bit release.exe: an allocation that fails is a fault line, not
// a crash.
int RunRelease(const std::vector<std::string>& arguments, const fs::path& kitFolder) {
  try {
    return Release(arguments, kitFolder);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "release: out of memory: the release program could not get the memory it "
                 "needed; close other programs and try again, or make the release on a 64-bit "
                 "system (./release on Linux)\n");
    return kExitFault;
  }
}

namespace {
int Release(const std::vector<std::string>& arguments, const fs::path& kitFolder) {
  fs::path program = kitFolder / "generic-program.exe";
  fs::path defaults = kitFolder / "defaults";
  std::uint64_t payloadLimit = kPayloadLimit;
  fs::path record;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--program" && hasValue)
      program = PathFromUtf8(arguments[++i]);
    else if (argument == "--defaults" && hasValue)
      defaults = PathFromUtf8(arguments[++i]);
    else if (argument == "--record" && hasValue)
      record = PathFromUtf8(arguments[++i]);
    else if (argument == "--payload-limit" && hasValue)  // for measuring past the limit
      payloadLimit = std::strtoull(arguments[++i].c_str(), nullptr, 10);
    else if (argument.rfind("--", 0) == 0)
      return Usage();
    else
      positional.push_back(argument);
  }
  if (positional.empty() || positional.size() > 2) return Usage();

  ReleaseSpec base;
  const fs::path defaultsFile = defaults / "release.json";
  std::vector<ReleaseFileFault> faults = ReadReleaseFile(defaultsFile, nullptr, &base);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      std::fprintf(stderr, "release: %s: %s\n", Utf8Of(defaultsFile).c_str(),
                   Describe(fault).c_str());
    return kExitFault;
  }
  ReleaseJob job;
  const fs::path releaseFile = PathFromUtf8(positional[0]);
  std::vector<std::string> defaulted;
  faults = ReadReleaseFile(releaseFile, &base, &job.spec, &defaulted);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      std::fprintf(stderr, "release: %s: %s\n", positional[0].c_str(), Describe(fault).c_str());
    return kExitFault;
  }
  std::printf("release file %s: read\n", positional[0].c_str());
  if (!defaulted.empty()) {
    std::string line = "defaults:";
    for (std::size_t i = 0; i < defaulted.size(); ++i) line += (i == 0 ? " " : ", ") + defaulted[i];
    std::printf("%s (this game's values, from %s)\n", line.c_str(), Utf8Of(defaultsFile).c_str());
  }
  job.genericProgram = program;
  job.outputFolder = PathFromUtf8(positional.size() > 1 ? positional[1] : "build/release");
  job.payloadLimit = payloadLimit;
  const ReleaseResult result = MakeRelease(job, [](const std::string& line) {
    std::printf("checked %s\n", line.c_str());
    std::fflush(stdout);
  });
  if (!result.faults.empty()) {
    for (const std::string& fault : result.faults)
      std::fprintf(stderr, "release: %s: %s\n", positional[0].c_str(), fault.c_str());
    return kExitFault;
  }
  if (!record.empty()) {
    std::ofstream(record, std::ios::binary) << RecordOf(job.spec);
  }
  std::printf("%s %llu bytes sha256 %s\n", Utf8Of(result.release).c_str(),
              static_cast<unsigned long long>(result.size), result.sha256.c_str());
  return 0;
}
}  // namespace
