// The game-executable check on any bytes (the check reads from a file): it says what the file is
// instead or passes it with its machine.
#include "checks/game_executable_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checks/pe_headers.h"
#include "tests/fuzz/input_on_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputOnDisk(data, size);
  std::uint16_t machine = 0;
  const std::string fault = CheckGuiProgram(path, "the game executable", &machine);
  // A program passed is for i386 or x86-64; a fault is one line.
  if (fault.empty() && machine != kMachineI386 && machine != kMachineAmd64) std::abort();
  if (fault.find('\n') != std::string::npos) std::abort();
  return 0;
}
