// The Windows DLL check on any bytes, written to a file of this process's own since the check
// reads from a file: asked for the game executable's machine and for either, it says what the
// file is instead or passes it with its machine.
#include "checks/windows_dll_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "checks/pe_headers.h"

namespace {
const std::string& InputPath() {
  static const std::string path = [] {
    std::string name = "/tmp/windows-dll-check-XXXXXX";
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
  const std::vector<std::uint16_t> asked[] = {{kMachineI386}, {kMachineI386, kMachineAmd64}};
  for (const std::vector<std::uint16_t>& machines : asked) {
    std::uint16_t machine = 0;
    const std::string fault = CheckWindowsDll(InputPath(), machines, &machine);
    // A DLL passed is of a machine asked for; a fault is one line.
    if (fault.empty() && machine != machines[0] && machine != machines.back()) std::abort();
    if (fault.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
