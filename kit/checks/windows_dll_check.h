// A file installed as a .dll or .tpm (the engine's plugins) is loaded by the game, so it must be a
// Windows DLL the game's process can load; this says what a file is when it is not one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "input_file.h"

// "" when the file is a PE image for one of `machines` (kMachineI386 with PE32, kMachineAmd64
// with PE32+), marked executable and a DLL, with at least one section and every byte its section
// table lists; `*machine` then says which. Else one line saying what the file is instead and what
// it must be. Reads only the headers, the section table and the size; `log`, when given, receives
// every read.
std::string CheckWindowsDll(const std::filesystem::path& path,
                            const std::vector<std::uint16_t>& machines, std::uint16_t* machine,
                            ReadLog* log = nullptr);

// "i386 (32-bit)", "x86-64 (64-bit)", "machine 0x1234".
std::string MachineName(std::uint16_t machine);
