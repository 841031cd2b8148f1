#include <gtest/gtest.h>

#include "platform/internal.h"

namespace {
TEST(MessageBoxFlags, AddsTaskModalUnlessSystemModal) {
  const struct {
    int style;
    unsigned flags;
  } cases[] = {
      {0, 0x2000},    {64, 0x2040},        {16, 0x2010},
      {4096, 0x1000}, {4096 + 64, 0x1040}, {0x2000, 0x2000},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxFlags(c.style), c.flags) << c.style;
}

TEST(MessageBoxResult, MapsButtonsAndTreatsOthersAsOk) {
  const struct {
    int button, result;
  } cases[] = {
      {1, 0}, {2, 1}, {3, 2}, {4, 3},  {5, 4},  {6, 5},
      {7, 6}, {0, 0}, {8, 0}, {10, 0}, {11, 0}, {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxResult(c.button), c.result) << c.button;
}
}  // namespace
