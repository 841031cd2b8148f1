// The time from a press of 安装汉化 to the app's first file opened for writing, with a large game
// executable in the folder, for a release without editions and the same release with them, run in
// turn. The probe inside the app times it. The player looks at the window for a moment before the
// press, as people do, in which the app with editions reads the game executable for its digest.
// scripts/bench makes the two releases and the game executable in the build's bench-editions/:
//   without/App.exe, with/App.exe (editions: game.exe), game.exe
// BENCH_ROUNDS sets the runs (21).
#pragma once

#include <string>

void MeasureClickToWrite(const std::string& benchDirectory, const std::string& work);
