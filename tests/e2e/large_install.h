// The install figures of a release with a large archive (scripts/bench runs it on one of
// 800,000,000 bytes): the time from a press of 安装汉化 to the success box, against a bare loop
// in the same run that takes the same safe steps by hand for the same files (each read from its
// source and written in 4 MiB pieces to a temporary, FlushFileBuffers, MoveFileEx over the
// target, read back and compared piece by piece); and for the app, the longest time its window
// went unanswered and its peak working set against the idle window's. The app and the loop run in
// turn, LARGE_INSTALL_ROUNDS times (5).
#pragma once

#include <string>

void MeasureLargeInstall(const std::string& app, const std::string& work);
