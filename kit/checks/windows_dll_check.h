// A file installed as a .dll or .tpm (the engine's plugins) is loaded by the game, so it must be a
// Windows DLL the game's process can load; this says what a file is when it is not one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "input_file.h"

// The game's machine where the release carries no game executable, or one that was refused: its
// name alone does not say, so a DLL of either machine the engine runs as passes.
inline constexpr std::uint16_t kGameMachineUnknown = 0;

// "" when the file is a PE image for i386 with PE32 or for x86-64 with PE32+, of `gameMachine`
// unless that is kGameMachineUnknown, marked executable and a DLL, with at least one section and
// every byte its section table lists; `*machine` then says which. Else one line saying what the
// file is instead (a DLL of the other machine: which the game is) and what it must be. Reads only
// the headers, the section table and the size; `log`, when given, receives every read.
std::string CheckWindowsDll(const std::filesystem::path& path, std::uint16_t gameMachine,
                            std::uint16_t* machine, ReadLog* log = nullptr);

// "i386 (32-bit)", "x86-64 (64-bit)", "machine 0x1234".
std::string MachineName(std::uint16_t machine);
