#include "screens/editors/SceneLevels.h"

#include <gtest/gtest.h>

#include <numeric>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

TEST(SceneLevels, PercentRoundsHalfUpBothWays) {
  struct Case {
    int level, percent;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {127, 50}, {128, 50}, {130, 51}, {252, 99}, {253, 99}, {254, 100}, {255, 100}};
  for (const Case& c : cases) EXPECT_EQ(LevelToPercent(c.level), c.percent) << c.level;
  struct Typed {
    int percent, level;
  } typed[] = {{0, 0}, {1, 3}, {2, 5}, {50, 128}, {51, 130}, {99, 252}, {100, 255}};
  for (const Typed& t : typed) EXPECT_EQ(PercentToLevel(t.percent), t.level) << t.percent;
}

TEST(SceneLevels, StepsMoveByOnePercentOrOneLevelAndStopAtTheEnds) {
  struct Case {
    int level;
    bool percent;
    int up, down;
  } cases[] = {
      {128, true, 130, 124},  // 50 % -> 51 % (trunc 130.05) and 49 % (trunc 124.95)
      {3, true, 5, 0},        // 1 % down is 0
      {0, true, 2, 0},
      {255, true, 255, 252},
      {254, true, 254, 252},  // shown as 100 %: nothing above it
      {255, false, 255, 254},
      {0, false, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepLevelUp(c.level, c.percent), c.up) << c.level << " " << c.percent;
    EXPECT_EQ(StepLevelDown(c.level, c.percent), c.down) << c.level << " " << c.percent;
  }
}

TEST(SceneLevels, ScalingTruncatesAndCapsAt255) {
  EXPECT_EQ(ScaleLevel(200, 200), 255);
  EXPECT_EQ(ScaleLevel(200, 0), 0);
  EXPECT_EQ(ScaleLevel(99, 50), 49);
  EXPECT_EQ(ScaleLevel(255, 400), 255);
}

TEST(SceneLevels, RotationMovesTheLastChannelsToTheFrontOfTheRange) {
  uint8_t levels[8];
  std::iota(levels, levels + 8, 1);
  RotateLevelsRight(levels, 1, 6, 2);  // channels 2..7 by two places
  const uint8_t expected[8] = {1, 6, 7, 2, 3, 4, 5, 8};
  EXPECT_TRUE(std::equal(levels, levels + 8, expected));
  RotateLevelsRight(levels, 1, 6, 6);  // a whole turn changes nothing
  EXPECT_TRUE(std::equal(levels, levels + 8, expected));
}

TEST(SceneLevels, SeriesNamesKeepTwentyBytes) {
  struct Case {
    const char* first;
    unsigned k;
    const char* expected;
  } cases[] = {
      {"Wash", 2, "Wash(2)"},
      {"", 3, "(3)"},
      {"ABCDEFGHIJKLMNOPQ", 2, "ABCDEFGHIJKLMNOPQ(2)"},  // exactly 20 bytes
      {"ABCDEFGHIJKLMNOPQR", 2, "ABCDEFGHIJKLMNO…(2)"},  // 15 + 2 + 3
      {"ABCDEFGHIJKLMNOPQR", 10, "ABCDEFGHIJKLMN…(10)"},
      {"あいうえおかきくけこ", 2, "あいうえおかき…(2)"},  // 14 bytes: a 15th would split a character
  };
  for (const Case& c : cases) {
    const std::string name = SeriesSceneName(Utf8ToSjis(c.first), c.k);
    EXPECT_EQ(SjisToUtf8(name), c.expected) << c.first;
    EXPECT_LE(name.size(), 20u);
  }
}

TEST(SceneLevels, UnknownDisplayModesBehaveAsModeZero) {
  EXPECT_EQ(SceneDisplayLayoutOf(0).columns, 20);
  EXPECT_EQ(SceneDisplayLayoutOf(8).columns, 20);
  EXPECT_EQ(SceneDisplayLayoutOf(-1).rightColumn, 71);
  EXPECT_FALSE(SceneDisplayLayoutOf(5).percent);
  EXPECT_EQ(SceneDisplayLayoutOf(7).columns, 8);
}

}  // namespace
}  // namespace qzt
