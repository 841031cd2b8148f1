// The release file reader on any text: read alone, where every key is required, and over a sound
// base, where each key given is checked; a sound release's warnings of its archives' names. Paths
// resolve against the tests' release files.
#include "release_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_warnings.h"

namespace {
const std::filesystem::path kFolder = std::filesystem::u8path(RELEASE_FILE_DATA_DIR);

const ReleaseSpec& Base() {
  static const ReleaseSpec base = [] {
    ReleaseSpec spec;
    if (!ReadReleaseFile(kFolder / "complete.json", nullptr, &spec).empty()) __builtin_trap();
    return spec;
  }();
  return base;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const ReleaseSpec* base : {static_cast<const ReleaseSpec*>(nullptr), &Base()}) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = ReadReleaseText(text, kFolder, base, &spec);
    for (const ReleaseFileFault& fault : faults) {
      // Each fault is printed as one line.
      if (Describe(fault).find('\n') != std::string::npos) __builtin_trap();
    }
    if (!faults.empty()) continue;
    // So is each warning.
    for (const std::string& warning : ArchiveNameWarnings(spec))
      if (warning.find('\n') != std::string::npos) __builtin_trap();
  }
  return 0;
}
