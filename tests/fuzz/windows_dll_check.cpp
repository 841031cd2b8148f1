// The Windows DLL check on any bytes (the check reads from a file): for a game of either machine
// and for one whose machine is unknown, it says what the file is instead or passes it with its
// machine.
#include "checks/windows_dll_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checks/pe_headers.h"
#include "tests/fuzz/input_on_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputOnDisk(data, size);
  for (const std::uint16_t gameMachine : {kMachineI386, kMachineAmd64, kGameMachineUnknown}) {
    std::uint16_t machine = 0;
    const std::string fault = CheckWindowsDll(path, gameMachine, &machine);
    // A DLL passed is of the game's machine, or of either where that is unknown; a fault is one
    // line.
    const bool known = machine == kMachineI386 || machine == kMachineAmd64;
    if (fault.empty() && (gameMachine == kGameMachineUnknown ? !known : machine != gameMachine))
      std::abort();
    if (fault.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
