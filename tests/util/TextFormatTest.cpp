#include "util/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace qzt {
namespace {

TEST(TextFormat, LevelsRoundToPercentWithDotsAndFF) {
  struct Case {
    uint8_t level;
    int percent;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, ".."},   {1, 0, ".."},  // 0.39 % rounds to 0
      {2, 1, "01"},   {126, 49, "49"}, {127, 50, "50"}, {128, 50, "50"},
      {253, 99, "99"}, {254, 100, "FF"},  // 99.6 % rounds to 100
      {255, 100, "FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelPercent(c.level), c.percent) << int(c.level);
    EXPECT_EQ(LevelPercentText(c.level), c.text) << int(c.level);
  }
}

TEST(TextFormat, TimeValuesShowTenthsOrFramesByTimeUnit) {
  struct Case {
    uint32_t centiseconds;
    int timeUnit;
    const char* text;
  };
  // 123456 cs = 0 h 20 min 34.56 s.
  const Case cases[] = {
      {0, 0, "00:00:00.0"},
      {123456, 0, "00:20:34.5"},
      {123456, 1, "00:20:34.13"},  // (56 * 24 + 50) / 100
      {123456, 2, "00:20:34.17"},  // (56 * 30 + 50) / 100
      {123456, 3, "00:20:34.14"},  // (56 * 25 + 50) / 100
      {99, 2, "00:00:00.30"},      // the frame count is rounded, not capped
      {1, 1, "00:00:00.00"},
      {2, 1, "00:00:00.00"},
      {3, 1, "00:00:00.01"},
      {9000000, 0, "25:00:00.0"},  // hours are not wrapped at a day
      {123456, 7, "00:20:34.17"},  // an unknown unit shows frames at 30 fps
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeValueText(c.centiseconds, c.timeUnit), c.text)
        << c.centiseconds << " unit " << c.timeUnit;
  }
  EXPECT_EQ(FrameRateOfTimeUnit(0), 30);
  EXPECT_EQ(FrameRateOfTimeUnit(1), 24);
  EXPECT_EQ(FrameRateOfTimeUnit(2), 30);
  EXPECT_EQ(FrameRateOfTimeUnit(3), 25);
}

TEST(TextFormat, ScreenTimeHasTheSameWidthForEveryUnit) {
  EXPECT_EQ(TimeValueScreenText(123456, 0), "00:20:34.5 ");
  EXPECT_EQ(TimeValueScreenText(123456, 3), "00:20:34.14");
  EXPECT_EQ(TimeHmsText(8639999), "23:59:59");
  EXPECT_EQ(MillisecondsText(3723999), "01:02:03");
  EXPECT_EQ(MillisecondsText(0), "00:00:00");
}

TEST(TextFormat, FadeTimesAreTicksOfOneFiftiethSecond) {
  EXPECT_EQ(FadeTimeText("XT", 75, 5, 1), "XT:  1.5");
  EXPECT_EQ(FadeTimeText("ST", 51, 5, 2), "ST: 1.02");
  EXPECT_EQ(FadeTimeText("XT", 0, 4, 1), "XT: 0.0");
  EXPECT_EQ(FadeTimeText("FT", 50000, 5, 1), "FT:1000.0");  // wider than the field: kept whole
}

TEST(TextFormat, NumbersIndexesAndContacts) {
  EXPECT_EQ(CueNoText(10), "   1. ");
  EXPECT_EQ(CueNoText(15), "   1.5");
  EXPECT_EQ(CueNoText(0), "   0. ");
  EXPECT_EQ(CueNoText(99999), "9999.9");
  EXPECT_EQ(SceneNumberText(12), "  12");
  EXPECT_EQ(SceneNumberText(-1), "____");
  EXPECT_EQ(IndexText(0), "  1");
  EXPECT_EQ(IndexText(-1), "___");
  EXPECT_EQ(ContactOutputsText(0x85), "1_3_ ___8");
  EXPECT_EQ(ContactOutputsText(0), "____ ____");
  EXPECT_EQ(BlanksAsUnderscores(" a b "), "_a_b_");
}

TEST(TextFormat, FixedWidthFieldsCountBytes) {
  const char full[4] = {'a', 'b', 'c', 'd'};  // no NUL inside the width
  EXPECT_EQ(FieldBytes(full, sizeof full), "abcd");
  const char shortField[4] = {'a', '\0', 'c', 'd'};
  EXPECT_EQ(FieldBytes(shortField, sizeof shortField), "a");

  const std::string sjisTwoChars = "\x8F\xC6\x96\xBE";  // two full-width characters
  EXPECT_EQ(PadColumns(sjisTwoChars, 6), sjisTwoChars + "  ");
  EXPECT_EQ(PadColumns("toolong", 3), "toolong");
  EXPECT_EQ(PrintableByte(0), ' ');
  EXPECT_EQ(PrintableByte('N'), 'N');
}

TEST(TextFormat, PrintfGrowsBeyondAnyFixedBuffer) {
  std::string wide = StrPrintf("%600s|%d", "x", 42);
  ASSERT_EQ(wide.size(), 603u);
  EXPECT_EQ(wide.substr(595), "    x|42");
  EXPECT_EQ(StrPrintf("%s", ""), "");
}

}  // namespace
}  // namespace qzt
