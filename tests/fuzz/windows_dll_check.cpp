// The Windows DLL check on any bytes (the check reads from a file): asked for the game executable's
// machine and for either, it says what the file is instead or passes it with its machine.
#include "checks/windows_dll_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checks/pe_headers.h"
#include "tests/fuzz/input_on_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputOnDisk(data, size);
  const std::vector<std::uint16_t> asked[] = {{kMachineI386}, {kMachineI386, kMachineAmd64}};
  for (const std::vector<std::uint16_t>& machines : asked) {
    std::uint16_t machine = 0;
    const std::string fault = CheckWindowsDll(path, machines, &machine);
    // A DLL passed is of a machine asked for; a fault is one line.
    if (fault.empty() && machine != machines[0] && machine != machines.back()) std::abort();
    if (fault.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
