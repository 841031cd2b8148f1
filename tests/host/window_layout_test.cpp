/*
 * Checks the arithmetic behind the window's place and size: centring on the screen, scaling by DPI
 * and choosing an icon image. Scaling feeds the choice of icon, as the base sizes 32 and 16 are
 * scaled first and the result is the width looked for. The functions get plain numbers and arrays,
 * so no window or screen is needed.
 */
#include <gtest/gtest.h>

#include "platform/graphics/pure/scaling.h"
#include "platform/window/pure/placement.h"

namespace {
struct CentreCase {
  int screenWidth, screenHeight, x, y;
};

// Half the difference loses its fraction toward zero: a height of 768 gives (768 - 375) / 2 =
// 196.5, so 196, and 360 gives -7.5, so -7 and not -8. A screen smaller than the window yields a
// negative origin, which is not clamped.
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
  // Results count from 0. Entries 4, 7 and 11 are all 32 wide, and the first wins even though the
  // later ones have more colours.
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 32), 4);  // image 5
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 16), 3);  // image 4
  // A width field of 0 has to be read as 256 for this to match.
  EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, 256), 0);
}

TEST(SelectWindowIcon, FitsTheIconSizesOfEveryDisplayScale) {
  const struct {
    int dpi, large, small;  // the images chosen, counted from 1
  } cases[] = {
      {96, 5, 4},    // 32 and 16 exactly
      {120, 6, 11},  // 40 and 20: the 48 and the 24 scale down
      {144, 6, 11},  // 48 and 24 exactly
      {192, 14, 5},  // 64 and 32 exactly
      {288, 16, 6},  // 96 and 48 exactly
      {480, 1, 16},  // 160 and 80: the 256 and the 96 scale down
  };
  for (const auto& c : cases) {
    // At 120 DPI, 32 becomes 40; no image has that width, so the next wider one, 48 at index 5, is
    // taken and counted here as 6.
    EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, ScaledForDpi(32, c.dpi)) + 1, c.large) << c.dpi;
    EXPECT_EQ(SelectWindowIcon(kProgramIcon, 17, ScaledForDpi(16, c.dpi)) + 1, c.small) << c.dpi;
  }
  // Nothing is 48 wide or wider, so the choice turns downward to 32.
  const IconDirectoryEntry smallOnly[] = {{16, 16}, {24, 16}, {32, 0}};
  EXPECT_EQ(SelectWindowIcon(smallOnly, 3, 48), 2) << "the widest narrower one";
}

// Halves go away from zero: 375 * 144 / 96 = 562.5 gives 563, and -16.5 gives -17. With a base DPI
// of 0 the value comes back unscaled, where MulDiv itself would return -1.
TEST(ScaledForDpi, RoundsAsWindowsMulDivDoes) {
  const struct {
    int value;
    unsigned dpi, from;
    int scaled;
  } cases[] = {
      {500, 96, 96, 500},  {500, 144, 96, 750}, {375, 144, 96, 563}, {375, 120, 96, 469},
      {229, 120, 96, 286}, {-11, 144, 96, -17}, {-12, 120, 96, -15}, {1, 144, 96, 2},
      {1, 120, 96, 1},     {20, 192, 96, 40},   {-18, 96, 144, -12}, {7, 0, 96, 0},
      {7, 144, 0, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaledForDpi(c.value, c.dpi, c.from), c.scaled) << c.value << " " << c.dpi;
}

TEST(SelectWindowIcon, TakesTrueColourImagesAndSkipsThoseOfFewColours) {
  // A colour count of 0 means 256 colours or more: an icon of true-colour images only.
  const IconDirectoryEntry onlyTrueColour[] = {{16, 0}, {32, 0}, {48, 0}};
  EXPECT_EQ(SelectWindowIcon(onlyTrueColour, 3, 32), 1);
  EXPECT_EQ(SelectWindowIcon(onlyTrueColour, 3, 16), 0);
  EXPECT_EQ(SelectWindowIcon(onlyTrueColour, 3, 24), 1) << "the smallest wider one";
}

TEST(SelectWindowIcon, FallsBackToTheLastImage) {
  // Entries with 2 and 8 colours are passed over even when their width fits exactly, so the
  // 255-colour image is chosen for both widths.
  const IconDirectoryEntry twoColours[] = {{32, 2}, {16, 8}, {32, 255}};
  EXPECT_EQ(SelectWindowIcon(twoColours, 3, 32), 2);
  EXPECT_EQ(SelectWindowIcon(twoColours, 3, 16), 2);
}
}  // namespace
