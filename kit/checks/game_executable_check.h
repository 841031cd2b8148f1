// The game executable is written over the game's own program, so it must be a 32-bit Windows GUI
// program; this says what a file is when it is not one.
#pragma once

#include <filesystem>
#include <string>

#include "input_file.h"

// "" when the file has an MZ header, a PE header for i386 and a PE32 optional header, is an
// executable and not a DLL, asks for the GUI subsystem, has at least one section, holds every byte
// its section table lists and has its entry point in a section. Else one line saying what the file
// is instead and what `role` ("the game executable") must be. Reads only the headers, the section
// table and the size, as the file may be large; `log`, when given, receives every read.
std::string CheckGuiProgram(const std::filesystem::path& path, const std::string& role,
                            ReadLog* log = nullptr);

std::string CheckGameExecutable(const std::filesystem::path& path);
