#include <gtest/gtest.h>

#include "platform/internal.h"

namespace {
struct CentreCase {
  int screenWidth, screenHeight, x, y;
};

TEST(CentreOnScreen, RoundsTowardZero) {
  const CentreCase cases[] = {
      {1024, 768, 262, 196}, {480, 360, -10, -7},    {499, 374, 0, 0},
      {500, 375, 0, 0},      {1920, 1080, 710, 352}, {501, 376, 0, 0},
  };
  for (const CentreCase& c : cases) {
    const ScreenPoint origin = CentreOnScreen(c.screenWidth, c.screenHeight, 500, 375);
    EXPECT_EQ(origin.x, c.x) << c.screenWidth;
    EXPECT_EQ(origin.y, c.y) << c.screenHeight;
  }
}

// The program icon's directory: 256 px PNGs (width field 0), then 16-colour, 256-colour and
// 32-bit bitmaps.
const IconDirectoryEntry kProgramIcon[] = {
    {0, 16}, {0, 0},  {0, 0},  {16, 16}, {32, 16}, {48, 16}, {16, 0}, {32, 0},  {48, 0},
    {16, 0}, {24, 0}, {32, 0}, {48, 0},  {64, 0},  {72, 0},  {96, 0}, {128, 0},
};

TEST(SelectWindowIcon, TakesTheFirstImageOfTheWidthWithSixteenColoursOrMore) {
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 32), 4);  // image 5
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 16), 3);  // image 4
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 256), 0);
}

TEST(SelectWindowIcon, FallsBackToTheLastImage) {
  const IconDirectoryEntry onlyTrueColour[] = {{16, 0}, {32, 0}, {48, 0}};
  EXPECT_EQ(SelectWindowIcon(onlyTrueColour, 3, 32), 2);
  const IconDirectoryEntry twoColours[] = {{32, 2}, {16, 8}, {32, 255}};
  EXPECT_EQ(SelectWindowIcon(twoColours, 3, 32), 2);
  EXPECT_EQ(SelectWindowIcon(twoColours, 3, 16), 2);
}
}  // namespace
