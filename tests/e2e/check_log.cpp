/*
 * Counts checks and failures while writing them to one log file. CheckNumber, CheckText and
 * CheckTrue turn their values into text and pass through Check, which does the counting;
 * FinishCheckLog draws the verdict from the two counters and closes the file.
 */
#include "tests/e2e/check_log.h"

#include <cstdio>

namespace {
FILE* gLog;
int gChecks;
int gFailures;

void WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  if (gLog) {
    fputs(text.c_str(), gLog);
    // Flushed line by line, so the log keeps what was checked even if the driver dies midway.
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
  // A pass without detail leaves this empty, and Check then omits the brackets; a failure without
  // detail reads "got false".
  return Check(passed, what, "true", passed || !detail.empty() ? detail : "false");
}

int FinishCheckLog() {
  // A run that stopped before its first check must not pass.
  const bool passed = gChecks > 0 && gFailures == 0;
  if (gChecks == 0) WriteLine("# no check ran");
  WriteLine(passed ? "PASS" : "FAIL");
  if (gLog) fclose(gLog);
  gLog = nullptr;
  return passed ? 0 : 1;
}
