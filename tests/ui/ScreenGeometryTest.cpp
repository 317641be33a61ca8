#include "ui/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(ScreenGeometry, FontSizeFromTheSettingsIsEvenAndWithinLimits) {
  struct Case {
    int stored, desktopWidth, expected;
  };
  for (const Case& c : {Case{21, 1920, 20}, Case{8, 1920, 12}, Case{20, 1920, 20},
                        Case{40, 1920, 36},   // (1920 div 106) * 2 = 36
                        Case{40, 1000, 18},   // (1000 div 106) * 2 = 18
                        Case{20, 500, 12}}) {  // the desktop allows 8, but 12 is the least
    EXPECT_EQ(ClampFontSize(c.stored, c.desktopWidth), c.expected)
        << c.stored << " on " << c.desktopWidth;
  }
}

TEST(ScreenGeometry, FontSizeStepsByTwoWithinItsLimits) {
  EXPECT_EQ(LargerFontSize(34, 1920), 36);
  EXPECT_EQ(LargerFontSize(36, 1920), 36);
  EXPECT_EQ(SmallerFontSize(14), 12);
  EXPECT_EQ(SmallerFontSize(12), 12);
}

TEST(ScreenGeometry, VisibleGridFollowsTheClientSize) {
  EXPECT_EQ(VisibleColumnsFor(1280, 20), 128);
  EXPECT_EQ(VisibleColumnsFor(2000, 20), 128);
  EXPECT_EQ(VisibleColumnsFor(1000, 20), 100);
  EXPECT_EQ(VisibleColumnsFor(600, 20), 92);  // narrower than 92 columns: 92
  EXPECT_EQ(VisibleRowsFor(24 * 40 + 5, 20), 40);
  EXPECT_EQ(VisibleRowsFor(100, 20), 30);
  EXPECT_EQ(VisibleRowsFor(24 * 80, 20), 64);
}

TEST(ScreenGeometry, AllowedClientSizeWidensAndHonoursOpenWindows) {
  // Too narrow: widened to 92 columns (46 full-width cells of 20 pixels).
  EXPECT_EQ(AllowedClientSize({500, 24 * 40 + 2}, 20, 0), (PixelSize{920, 24 * 40 + 2}));
  // Cut down to a whole number of full-width cells; raised to the rows plus 2 pixels.
  EXPECT_EQ(AllowedClientSize({1015, 24 * 40}, 20, 0), (PixelSize{1000, 24 * 40 + 2}));
  // A window lower than the form raises the height.
  EXPECT_EQ(AllowedClientSize({1000, 24 * 40 + 2}, 20, 1200).height, 1200);
}

TEST(ScreenGeometry, CellsMapToPixels) {
  EXPECT_EQ(CellsToPixels({2, 3, 6, 1}, 20), (PixelRect{20, 72, 80, 96}));
  EXPECT_EQ(ColumnAt(85, 20), 8);
  EXPECT_EQ(RowAt(95, 20), 3);
}

}  // namespace
}  // namespace qzt
