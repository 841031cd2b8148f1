// The release file reader on any text: read alone, where every key is required, and over a sound
// base, where each key given is checked. Paths resolve against the tests' release files.
#include "release_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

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
    for (const ReleaseFileFault& fault : ReadReleaseText(text, kFolder, base, &spec)) {
      // Each fault is printed as one line.
      if (Describe(fault).find('\n') != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
