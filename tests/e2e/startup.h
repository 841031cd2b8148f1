// The start-up figure: time from CreateProcess to the first visible box, for the app in a game
// directory and for a minimal MessageBoxA program, each run several times.
#pragma once

#include <string>

void MeasureStartup(const std::string& app, const std::string& work);
