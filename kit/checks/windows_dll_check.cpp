#include "checks/windows_dll_check.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "checks/pe_file.h"

namespace {
// The machines the engine runs as.
const std::uint16_t kGameMachines[] = {kMachineI386, kMachineAmd64};

std::string Describe(PeFile& file) {
  if (std::string what = file.ReadFileHeader(); !what.empty()) return what;
  const std::uint16_t machine = file.header().machine;
  if (std::find(std::begin(kGameMachines), std::end(kGameMachines), machine) ==
      std::end(kGameMachines))
    return "a PE image for " + MachineName(machine);
  if (std::string what = file.ReadOptionalFields(); !what.empty()) return what;
  const std::uint16_t magic = file.optional().magic;
  const std::uint16_t expected = machine == kMachineI386 ? kPe32Magic : kPe32PlusMagic;
  if (magic != expected) {
    char what[96];
    std::snprintf(what, sizeof what, "a PE image for %s whose optional header has the magic 0x%x",
                  MachineName(machine).c_str(), magic);
    return what;
  }
  const std::uint16_t characteristics = file.header().characteristics;
  if (!(characteristics & kExecutableImage))
    return "not marked executable (an object file or an unfinished link)";
  if (!(characteristics & kDllImage)) return "a program, not a DLL";
  return file.ReadSections();
}
}  // namespace

std::string MachineName(std::uint16_t machine) {
  if (machine == kMachineI386) return "i386 (32-bit)";
  if (machine == kMachineAmd64) return "x86-64 (64-bit)";
  char name[32];
  std::snprintf(name, sizeof name, "machine 0x%04x", machine);
  return name;
}

std::string CheckWindowsDll(const std::filesystem::path& path, std::uint16_t gameMachine,
                            std::uint16_t* machine, ReadLog* log) {
  PeFile file(path, log);
  if (!file.open()) return "cannot be read: " + file.fault();
  std::string what = Describe(file);
  const std::uint16_t found = file.header().machine;
  // A process loads only DLLs of its own machine.
  if (what.empty() && gameMachine != kGameMachineUnknown && found != gameMachine)
    what = "a Windows DLL for " + MachineName(found) + ", but the game executable is for " +
           MachineName(gameMachine) + ", whose process cannot load it";
  if (what.empty()) {
    *machine = found;
    return what;
  }
  return what + "; a file named .dll or .tpm must be a Windows DLL for " +
         (gameMachine != kGameMachineUnknown
              ? MachineName(gameMachine) + ", the game executable's machine"
              : MachineName(kMachineI386) + " or " + MachineName(kMachineAmd64));
}
