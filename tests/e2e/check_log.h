// The scenario's LOG: one line per check, "ok ..." or "FAIL ...: expected X, got Y", and a final
// verdict, in UTF-8.
#pragma once

#include <string>

bool OpenCheckLog(const std::string& path);
void Note(const std::string& text);  // "# text", not a check
bool Check(bool passed, const std::string& what, const std::string& expected,
           const std::string& got);
bool CheckNumber(const std::string& what, long long expected, long long got);
bool CheckText(const std::string& what, const std::string& expected, const std::string& got);
bool CheckTrue(const std::string& what, bool passed, const std::string& detail = "");
// Writes "PASS" when every check passed (and at least one ran), else "FAIL"; returns the exit code.
int FinishCheckLog();
