#include "release_command.h"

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

int Usage(const ReleaseOutput& output) {
  output.err(
      "usage: release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE "
      "[OUTDIR]\n"
      "  Makes the release RELEASE_FILE describes as OUTDIR/<output> "
      "(OUTDIR: the release file's folder).\n");
  return kExitUsage;
}

int Release(const std::vector<std::string>& arguments, const fs::path& kitFolder,
            const ReleaseOutput& output);
}  // namespace

// Memory runs short first in the 32-bit release.exe: an allocation that fails is a fault line, not
// a crash.
int RunRelease(const std::vector<std::string>& arguments, const fs::path& kitFolder,
               const ReleaseOutput& output) {
  try {
    return Release(arguments, kitFolder, output);
  } catch (const std::bad_alloc&) {
    output.err(
        "release: out of memory: the release program could not get the memory it needed; close "
        "other programs and try again, or make the release on a 64-bit system (./release on "
        "Linux)\n");
    return kExitFault;
  }
}

namespace {
int Release(const std::vector<std::string>& arguments, const fs::path& kitFolder,
            const ReleaseOutput& output) {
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
      return Usage(output);
    else
      positional.push_back(argument);
  }
  if (positional.empty() || positional.size() > 2) return Usage(output);

  ReleaseSpec base;
  const fs::path defaultsFile = defaults / "release.json";
  std::vector<ReleaseFileFault> faults = ReadReleaseFile(defaultsFile, nullptr, &base);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      output.err("release: " + Utf8Of(defaultsFile) + ": " + Describe(fault) + "\n");
    return kExitFault;
  }
  ReleaseJob job;
  const fs::path releaseFile = PathFromUtf8(positional[0]);
  std::vector<std::string> defaulted;
  faults = ReadReleaseFile(releaseFile, &base, &job.spec, &defaulted);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      output.err("release: " + positional[0] + ": " + Describe(fault) + "\n");
    return kExitFault;
  }
  output.out("release file " + positional[0] + ": read\n");
  if (!defaulted.empty()) {
    std::string line = "defaults:";
    for (std::size_t i = 0; i < defaulted.size(); ++i) line += (i == 0 ? " " : ", ") + defaulted[i];
    output.out(line + " (this game's values, from " + Utf8Of(defaultsFile) + ")\n");
  }
  job.genericProgram = program;
  // Beside the release file by default: dropped on release.exe in Explorer, the program starts in
  // some other folder, and the group looks for the release where its file lies.
  job.outputFolder =
      positional.size() > 1 ? PathFromUtf8(positional[1]) : fs::absolute(releaseFile).parent_path();
  job.payloadLimit = payloadLimit;
  const ReleaseResult result = MakeRelease(
      job, [&output](const std::string& line) { output.out("checked " + line + "\n"); });
  for (const std::string& warning : result.warnings) output.err("warning: " + warning + "\n");
  if (!result.faults.empty()) {
    for (const std::string& fault : result.faults)
      output.err("release: " + positional[0] + ": " + fault + "\n");
    return kExitFault;
  }
  if (!record.empty()) {
    std::ofstream(record, std::ios::binary) << RecordOf(job.spec);
  }
  output.out(Utf8Of(result.release) + " " + std::to_string(result.size) + " bytes sha256 " +
             result.sha256 + "\n");
  return 0;
}
}  // namespace
