// The game executable is written over the game's own program, so it must be a Windows GUI program
// of a machine the engine is built for (i386, or x86-64 for a 64-bit game); this says what a file
// is when it is not one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "input_file.h"

// "" when the file has an MZ header, a PE header for i386 with a PE32 optional header or for
// x86-64 with a PE32+ one, is an executable and not a DLL, asks for the GUI subsystem, has at least
// one section, holds every byte its section table lists and has its entry point in a section;
// `*machine`, when given, then says which machine. Else one line saying what the file is instead
// and what `role` ("the game executable") must be. Reads only the headers, the section table and
// the size, as the file may be large; `log`, when given, receives every read.
std::string CheckGuiProgram(const std::filesystem::path& path, const std::string& role,
                            std::uint16_t* machine = nullptr, ReadLog* log = nullptr);

std::string CheckGameExecutable(const std::filesystem::path& path);
