// The game-executable check on any bytes (the check reads from a file): it says what the file is
// instead or passes it.
#include "checks/game_executable_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/input_on_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputOnDisk(data, size);
  CheckGameExecutable(path);
  return 0;
}
