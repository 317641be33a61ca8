// Time values and the digits of time code.
#include "engine/timecode/TimeValue.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(TimeValueTest, DigitsOfATimeValueAtEachRate) {
  struct Case {
    TimeValue t;
    int rate;
    TimecodeDigits digits;
  } cases[] = {
      {123456, 30, {0, 20, 34, 17}},  // 56 hundredths: (56 * 30 + 50) / 100
      {123456, 25, {0, 20, 34, 14}},
      {123456, 24, {0, 20, 34, 13}},
      // A fraction nearer the next second than the last frame is that second's frame 0,
      // never frame 30 (25, 24), which no receiver takes.
      {5999, 30, {0, 1, 0, 0}},
      {5999, 25, {0, 1, 0, 0}},
      {5998, 30, {0, 0, 59, 29}},
      {5998, 24, {0, 1, 0, 0}},
      {5997, 24, {0, 0, 59, 23}},
      {359999, 30, {1, 0, 0, 0}},
      // Time code ends at 23:59:59:29: the next day starts at 00:00:00:00.
      {8639999, 30, {0, 0, 0, 0}},
      {8640000 + 6100, 30, {0, 1, 1, 0}},
      {-5, 30, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DigitsOfTimeValue(c.t, c.rate), c.digits) << c.t;
}

TEST(TimeValueTest, TimeValueOfReceivedDigits) {
  EXPECT_EQ(TimeValueOfDigits({0, 20, 34, 17}, 29), 123456);
  EXPECT_EQ(TimeValueOfDigits({1, 0, 0, 12}, 24), 360048);  // 25 fps: frame 12 is 48
  EXPECT_EQ(TimeValueOfDigits({0, 0, 1, 23}, 23), 195);     // 24 fps: 23 * 100 / 24
}

}  // namespace
}  // namespace qzt
