/*
 * Checks colour arithmetic against values worked out by hand: brightness, the gradation strip, the
 * colour field, and the functions that write colours into channel levels. The functions are called
 * directly, without an editor or engine. The tests that write levels put marker values around the
 * expected channels, so a write outside the range is noticed.
 */
#include "screens/editors/SceneColorMath.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

// Negative amounts scale a component, 200 * 204 / 255 = 160. Positive ones add a share of its
// distance to 255, so a component at 0 rises too: 0 + 51 * 255 / 255 = 51.
TEST(SceneColorMath, BrightnessDarkensByScaleAndLightensTowardsWhite) {
  struct Case {
    RgbColor in;
    int amount;
    RgbColor out;
  } cases[] = {
      {{200, 100, 0}, 0, {200, 100, 0}},
      {{200, 100, 0}, -255, {0, 0, 0}},
      {{200, 100, 0}, 255, {255, 255, 255}},
      {{200, 100, 0}, -51, {160, 80, 0}},   // * 204/255
      {{200, 100, 0}, 51, {211, 131, 51}},  // c + 51 * (255 - c) / 255
      {{10, 20, 30}, 999, {255, 255, 255}},  // limited to 255
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustBrightness(c.in, c.amount), c.out) << c.amount;
}

TEST(SceneColorMath, StripBlendsByModeAcrossItsWidth) {
  // The two-colour modes run between left and centre; right appears in the three-colour mode.
  GradationSettings s;
  s.left = {255, 0, 0};
  s.centre = {0, 0, 255};
  s.right = {0, 255, 0};
  struct Case {
    GradationMode mode;
    int x;
    RgbColor out;
  } cases[] = {
      {GradationMode::OneColor, 100, {255, 0, 0}},
      {GradationMode::TwoColor, 0, {255, 0, 0}},
      {GradationMode::TwoColor, 100, {0, 0, 255}},
      {GradationMode::TwoColor, 50, {127, 0, 127}},          // truncated halves
      {GradationMode::TwoColorSymmetric, 0, {255, 0, 0}},
      {GradationMode::TwoColorSymmetric, 50, {0, 0, 255}},
      {GradationMode::TwoColorSymmetric, 100, {255, 0, 0}},
      {GradationMode::TwoColorSymmetric, 25, {127, 0, 127}},  // w = 1/2
      {GradationMode::ThreeColor, 0, {255, 0, 0}},
      {GradationMode::ThreeColor, 50, {0, 0, 255}},
      {GradationMode::ThreeColor, 100, {0, 255, 0}},
      {GradationMode::ThreeColor, 75, {0, 127, 127}},
  };
  for (const Case& c : cases) {
    s.mode = static_cast<int>(c.mode);
    // A width of 101 makes the last column 100, so x reads as a percentage of the strip.
    const RgbColor got = GradationStrip(s, c.x, 101);
    EXPECT_NEAR(got.r, c.out.r, 1) << static_cast<int>(c.mode) << " x=" << c.x;
    EXPECT_NEAR(got.g, c.out.g, 1) << static_cast<int>(c.mode) << " x=" << c.x;
    EXPECT_NEAR(got.b, c.out.b, 1) << static_cast<int>(c.mode) << " x=" << c.x;
  }
  s.mode = static_cast<int>(GradationMode::OneColor);
  s.white = 255;
  EXPECT_EQ(GradationStrip(s, 0, 101), (RgbColor{255, 255, 255}));
}

TEST(SceneColorMath, ColorFieldRunsThroughTheHuesFromWhiteToBlack) {
  // Each sixth of the width is 100 columns, from one pure hue to the next, and row 50 is the exact
  // middle of 101 rows, where the hue is neither lightened nor darkened.
  const int w = 600, h = 101;
  EXPECT_EQ(ColorFieldAt(0, 50, w, h), (RgbColor{255, 0, 0}));
  EXPECT_EQ(ColorFieldAt(100, 50, w, h), (RgbColor{255, 255, 0}));
  EXPECT_EQ(ColorFieldAt(200, 50, w, h), (RgbColor{0, 255, 0}));
  EXPECT_EQ(ColorFieldAt(300, 50, w, h), (RgbColor{0, 255, 255}));
  EXPECT_EQ(ColorFieldAt(400, 50, w, h), (RgbColor{0, 0, 255}));
  EXPECT_EQ(ColorFieldAt(500, 50, w, h), (RgbColor{255, 0, 255}));
  EXPECT_EQ(ColorFieldAt(250, 0, w, h), (RgbColor{255, 255, 255}));
  EXPECT_EQ(ColorFieldAt(250, 100, w, h), (RgbColor{0, 0, 0}));
}

TEST(SceneColorMath, PaletteFillsRedGreenBlueOfEachFixture) {
  const RgbColor c{10, 20, 30};
  // Indices count from 0 here: fixtures start at 1, 5 and 9, and the last one loses its blue
  // because the range ends at 10. Indices 4 and 8 are spare channels and keep 99.
  uint8_t eight[12];
  std::fill(eight, eight + 12, 99);
  ApplyPaletteColor(eight, 1, 10, 4, false, c);  // fixtures at 2..5 and 6..9, 10..11 cut
  const uint8_t expect8[12] = {99, 10, 20, 30, 99, 10, 20, 30, 99, 10, 20, 99};
  EXPECT_TRUE(std::equal(eight, eight + 12, expect8));

  // With 16 bits each component takes two channels, the value and then 0. Six of the seven
  // channels are used, so 6 and 13 keep 99.
  uint8_t sixteen[14];
  std::fill(sixteen, sixteen + 14, 99);
  ApplyPaletteColor(sixteen, 0, 13, 7, true, c);
  const uint8_t expect16[14] = {10, 0, 20, 0, 30, 0, 99, 10, 0, 20, 0, 30, 0, 99};
  EXPECT_TRUE(std::equal(sixteen, sixteen + 14, expect16));
}

TEST(SceneColorMath, GradationSpreadsTheStripOverThreeChannelFixtures) {
  GradationSettings s;
  s.mode = static_cast<int>(GradationMode::TwoColor);
  s.left = {0, 0, 0};
  s.centre = {200, 100, 50};
  uint8_t levels[12] = {};
  // Index 11 lies just behind the range and must keep its 7.
  levels[11] = 7;
  ApplyGradation(levels, 0, 10, s, 256);  // 11 channels: three fixtures, channel 10 kept
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[3], 100);  // x = 128 of 255: t ~ 0.502
  EXPECT_EQ(levels[6], 200);  // the last at the strip's right end
  EXPECT_EQ(levels[7], 100);
  EXPECT_EQ(levels[8], 50);
  EXPECT_EQ(levels[9], 0);
  EXPECT_EQ(levels[11], 7);

  uint8_t few[5] = {1, 2, 3, 4, 5};
  ApplyGradation(few, 0, 4, s, 256);  // one fixture: nothing to spread
  EXPECT_EQ(few[0], 1);
}

TEST(SceneColorMath, RangesAndIntervals) {
  // A range needs at least six channels and has to stay within 1 to 512.
  EXPECT_TRUE(ColorToolRangeValid(1, 6));
  EXPECT_FALSE(ColorToolRangeValid(1, 5));
  EXPECT_FALSE(ColorToolRangeValid(0, 100));
  EXPECT_FALSE(ColorToolRangeValid(500, 513));
  // Three components need three channels, or six when each takes two.
  EXPECT_EQ(PaletteIntervalMin(false), 3);
  EXPECT_EQ(PaletteIntervalMin(true), 6);
}

}  // namespace
}  // namespace qzt
