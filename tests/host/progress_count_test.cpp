// How far long work has come: steps fill their shares, the count never goes back, and the
// figures read as a player expects them.
#include "platform/work/pure/progress_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(ProgressCount, StepsFillTheirSharesAndTheCountNeverGoesBack) {
  ProgressCount count;
  count.Begin(1000);
  count.Step(600);
  count.Fraction(1, 2);
  EXPECT_EQ(count.counted(), 300u);
  count.Fraction(1, 4);  // a second operation of the same step starts over
  EXPECT_EQ(count.counted(), 300u);
  count.Fraction(5, 4);  // more than its whole counts as whole
  EXPECT_EQ(count.counted(), 600u);
  count.Step(0);  // a step that counts for nothing
  count.Fraction(1, 1);
  EXPECT_EQ(count.counted(), 600u);
  count.Step(400);
  EXPECT_EQ(count.counted(), 600u);
  count.Step(0);  // the step before is counted whole once the next begins
  EXPECT_EQ(count.counted(), 1000u);
  EXPECT_EQ(count.Scaled(100), 100u);
}

TEST(ProgressCount, SharesBeyondTheWholeAndAnEmptyWholeStayWithinIt) {
  ProgressCount count;
  count.Begin(100);
  count.Step(80);
  count.Step(80);
  count.Fraction(1, 1);
  EXPECT_EQ(count.counted(), 100u);
  count.Begin(0);
  count.Step(5);
  count.Fraction(1, 1);
  EXPECT_EQ(count.counted(), 0u);
  EXPECT_EQ(count.Scaled(1000), 0u);
}

TEST(ProgressCount, HalfOfAGigabyteIsCountedWithoutOverflow) {
  ProgressCount count;
  count.Begin(1000000000ull);
  count.Step(1000000000ull);
  count.Fraction(999999999ull, 1999999998ull);
  EXPECT_EQ(count.counted(), 500000000ull);
  EXPECT_EQ(count.Scaled(1000), 500u);
}

TEST(ProgressFigures, ShowPercentAndMegabytesDoneOfTheWhole) {
  const struct {
    uint64_t done, whole;
    const char* figures;
  } cases[] = {
      {0, 800000000, "0%　0.0 MB / 800 MB"},
      {360000000, 800000000, "45%　360 MB / 800 MB"},
      {3250000, 6500000, "50%　3.3 MB / 6.5 MB"},
      {800000000, 800000000, "100%　800 MB / 800 MB"},
  };
  for (const auto& row : cases) {
    ProgressCount count;
    count.Begin(row.whole);
    count.Step(row.whole);
    count.Fraction(row.done, row.whole);
    EXPECT_EQ(std::string(ProgressFigures(count).c_str()), row.figures);
  }
}
}  // namespace
