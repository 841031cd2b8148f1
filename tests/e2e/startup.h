// The start-up figures, each program run in turn (interleaved, so that all see the same load) in a
// game directory: the time from CreateProcess to its first box, its peak working set then, and,
// once the box is answered, the time until its window is fully painted. The programs: the app,
// the fair minimal program (a hidden window with three buttons, the box, then the window painting
// a plain background) and a bare message box program. BENCH_ROUNDS sets the runs (21).
#pragma once

#include <string>

void MeasureStartup(const std::string& app, const std::string& work);
