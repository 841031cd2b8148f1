#include "checks/game_executable_check.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "checks/pe_file.h"

namespace {
constexpr std::uint16_t kSubsystemGui = 2;

const std::pair<std::uint16_t, const char*> kOtherMachines[] = {
    {0xAA64, "a 64-bit ARM program"},
    {0x01C0, "an ARM program"},
    {0x01C4, "an ARM program"},
    {0x0200, "an Itanium program"},
};
const std::pair<std::uint16_t, const char*> kOtherSubsystems[] = {
    {1, "a driver (native subsystem), not a program"},
    {3, "a console program, not a GUI one"},
    {9, "a Windows CE program"},
    {10, "an EFI application"},
    {11, "an EFI driver"},
    {12, "an EFI driver"},
    {13, "an EFI ROM image"},
    {14, "an Xbox program"},
    {16, "a boot application"},
};

std::string Describe(PeFile& file) {
  if (std::string what = file.ReadFileHeader(); !what.empty()) return what;
  const std::uint16_t machine = file.header().machine;
  if (machine != kMachineI386 && machine != kMachineAmd64) {
    for (const auto& [other, what] : kOtherMachines) {
      if (machine == other) return what;
    }
    char what[64];
    std::snprintf(what, sizeof what, "a program for machine 0x%04x, not i386 or x86-64", machine);
    return what;
  }
  if (std::string what = file.ReadOptionalFields(); !what.empty()) return what;
  // Windows loads an i386 image only as PE32 and an x86-64 one only as PE32+.
  const std::uint16_t magic = file.optional().magic;
  const bool is32 = machine == kMachineI386;
  if (magic != (is32 ? kPe32Magic : kPe32PlusMagic)) {
    char what[96];
    std::snprintf(what, sizeof what, "%snot a %s image (optional header magic 0x%x)",
                  is32 ? "" : "an x86-64 program, but ", is32 ? "PE32" : "PE32+", magic);
    return what;
  }
  const std::uint16_t characteristics = file.header().characteristics;
  if (characteristics & kDllImage) return "a DLL, not a program";
  if (!(characteristics & kExecutableImage)) {
    return "not marked executable (an object file or an unfinished link)";
  }
  const std::uint16_t subsystem = file.optional().subsystem;
  if (subsystem != kSubsystemGui) {
    for (const auto& [other, what] : kOtherSubsystems) {
      if (subsystem == other) return what;
    }
    return "a program for subsystem " + std::to_string(subsystem) + ", not GUI";
  }
  if (std::string what = file.ReadSections(); !what.empty()) return what;
  const std::uint32_t entryPoint = file.optional().entryPoint;
  bool entryInside = false;
  for (const PeSection& section : file.sections()) {
    // Windows maps a section's virtual size, or its raw size where that is 0.
    const std::uint64_t mapped = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
    entryInside |=
        entryPoint >= section.virtualAddress && entryPoint - section.virtualAddress < mapped;
  }
  if (!entryInside) {
    char what[96];
    std::snprintf(what, sizeof what,
                  "a PE image whose entry point 0x%x lies in none of its sections",
                  static_cast<unsigned>(entryPoint));
    return what;
  }
  return "";
}
}  // namespace

std::string CheckGuiProgram(const std::filesystem::path& path, const std::string& role,
                            std::uint16_t* machine, ReadLog* log) {
  PeFile file(path, log);
  if (!file.open()) return "cannot be read: " + file.fault();
  const std::string what = Describe(file);
  if (what.empty()) {
    if (machine) *machine = file.header().machine;
    return what;
  }
  return what + "; " + role +
         " must be a Windows GUI program (PE32 for i386 or PE32+ for x86-64, not a DLL)";
}

std::string CheckGameExecutable(const std::filesystem::path& path) {
  return CheckGuiProgram(path, "the game executable");
}
