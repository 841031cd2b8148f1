// The game-executable check on any bytes, written to a file of this process's own since the check
// reads from a file: it says what the file is instead or passes it.
#include "checks/game_executable_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
const std::string& InputPath() {
  static const std::string path = [] {
    std::string name = "/tmp/game-executable-check-XXXXXX";
    const int file = mkstemp(name.data());
    if (file < 0) std::abort();
    close(file);
    std::atexit([] { std::remove(InputPath().c_str()); });
    return name;
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  CheckGameExecutable(InputPath());
  return 0;
}
