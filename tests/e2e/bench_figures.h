// What the driver's benches share: how many rounds to run, and how figures are summed up.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// BENCH_ROUNDS, or 21.
inline int BenchRounds() {
  const char* rounds = getenv("BENCH_ROUNDS");
  return rounds && atoi(rounds) > 0 ? atoi(rounds) : 21;
}

inline std::string Format(double value, const char* format = "%.0f") {
  char text[32];
  snprintf(text, sizeof text, format, value);
  return text;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
