// release [--program GENERIC.exe] [--defaults FOLDER] [--record FILE] RELEASE_FILE [OUTDIR]
//
// --record FILE: also writes every value of the release, as a release file, to FILE.
// Makes the release a release file describes. Keys the file leaves out take this game's values,
// from FOLDER/release.json. Both default to what lies beside this program in the kit:
// generic-program.exe and defaults/.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "release_file.h"
#include "release_maker.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {
// 1 stands for a fault in the files or in the making, 2 for a wrong command line, so a calling
// script can tell them apart.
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

// The folder of the running program rather than the current one, so the defaults are found from
// wherever the program is started.
fs::path OwnFolder() {
#ifdef _WIN32
  // Windows paths reach at most about 32767 characters. The call returns the length without the
  // closing zero, and the resize cuts the buffer to that.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
#else
  std::error_code error;
  // On an error the path is empty and so is its parent, which leaves the defaults relative to the
  // current folder.
  return fs::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

int Run(const std::vector<std::string>& arguments) {
  fs::path program = OwnFolder() / "generic-program.exe";
  fs::path defaults = OwnFolder() / "defaults";
  std::uint64_t payloadLimit = kPayloadLimit;
  fs::path record;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An option given last, without its value, fails the named branches and reaches the test for a
    // leading "--", which prints the usage.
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
  // Read with no base, since this result is itself the base for the release file below. A fault
  // here ends the run before the release file is read.
  std::vector<ReleaseFileFault> faults = ReadReleaseFile(defaultsFile, nullptr, &base);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      std::fprintf(stderr, "release: %s: %s\n", Utf8Of(defaultsFile).c_str(),
                   Describe(fault).c_str());
    return kExitFault;
  }
  ReleaseJob job;
  const fs::path releaseFile = PathFromUtf8(positional[0]);
  faults = ReadReleaseFile(releaseFile, &base, &job.spec);
  if (!faults.empty()) {
    for (const ReleaseFileFault& fault : faults)
      std::fprintf(stderr, "release: %s: %s\n", positional[0].c_str(), Describe(fault).c_str());
    return kExitFault;
  }
  std::printf("release file %s: read\n", positional[0].c_str());
  job.genericProgram = program;
  job.outputFolder = PathFromUtf8(positional.size() > 1 ? positional[1] : "build/release");
  job.payloadLimit = payloadLimit;
  // Progress is flushed line by line, because stdout is buffered in larger blocks when it goes to
  // a pipe or a file.
  const ReleaseResult result = MakeRelease(job, [](const std::string& line) {
    std::printf("checked %s\n", line.c_str());
    std::fflush(stdout);
  });
  if (!result.faults.empty()) {
    for (const std::string& fault : result.faults)
      std::fprintf(stderr, "release: %s: %s\n", positional[0].c_str(), fault.c_str());
    return kExitFault;
  }
  // Comes after the fault check, so a release that could not be made leaves an existing record as
  // it was. Binary mode keeps the line ends as RecordOf gives them.
  if (!record.empty()) {
    std::ofstream(record, std::ios::binary) << RecordOf(job.spec);
  }
  std::printf("%s %llu bytes sha256 %s\n", Utf8Of(result.release).c_str(),
              static_cast<unsigned long long>(result.size), result.sha256.c_str());
  return 0;
}
}  // namespace

#ifdef _WIN32
int wmain(int count, wchar_t** wide) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  // Wide arguments keep characters outside the system code page. They become UTF-8 here, the form
  // Run takes and hands to PathFromUtf8. Index 0, the program's name, is skipped.
  for (int i = 1; i < count; ++i) arguments.push_back(fs::path(wide[i]).u8string());
  return Run(arguments);
}
#else
int main(int count, char** narrow) {
  return Run(std::vector<std::string>(narrow + 1, narrow + count));
}
#endif
