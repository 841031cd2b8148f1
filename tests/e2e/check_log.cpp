#include "tests/e2e/check_log.h"

#include <windows.h>

#include <cstdio>

namespace {
FILE* gLog;
int gChecks;
int gFailures;

std::string Utf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(MultiByteToWideChar(936, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0],
                                  static_cast<int>(wide.size())));
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                  static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}

void WriteLine(const std::string& line) {
  const std::string text = Utf8(line) + "\n";
  if (gLog) {
    fputs(text.c_str(), gLog);
    fflush(gLog);
  }
}
}  // namespace

bool OpenCheckLog(const std::string& path) {
  gLog = fopen(path.c_str(), "wb");
  return gLog != nullptr;
}

void Note(const std::string& text) { WriteLine("# " + text); }

bool Check(bool passed, const std::string& what, const std::string& expected,
           const std::string& got) {
  ++gChecks;
  if (passed) {
    WriteLine("ok " + what + (got.empty() ? "" : " (" + got + ")"));
    return true;
  }
  ++gFailures;
  WriteLine("FAIL " + what + ": expected " + expected + ", got " + got);
  return false;
}

bool CheckNumber(const std::string& what, long long expected, long long got) {
  return Check(expected == got, what, std::to_string(expected), std::to_string(got));
}

bool CheckText(const std::string& what, const std::string& expected, const std::string& got) {
  return Check(expected == got, what, "\"" + expected + "\"", "\"" + got + "\"");
}

bool CheckTrue(const std::string& what, bool passed, const std::string& detail) {
  return Check(passed, what, "true", passed || !detail.empty() ? detail : "false");
}

int FinishCheckLog() {
  const bool passed = gChecks > 0 && gFailures == 0;
  if (gChecks == 0) WriteLine("# no check ran");
  WriteLine(passed ? "PASS" : "FAIL");
  if (gLog) fclose(gLog);
  gLog = nullptr;
  return passed ? 0 : 1;
}
