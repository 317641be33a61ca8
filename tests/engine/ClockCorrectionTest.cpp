/*
 * Checks the rounding of a time to its nearest full hour and the correction of the system clock
 * built on it. The correction rounds in local time and hands the setter a UTC time; a mock setter
 * receives it, so the machine's clock stays untouched. A call with any other time than the
 * expected one fails the test.
 */
#include "engine/ClockCorrection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qzt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;
using testing::Return;

constexpr int64_t kDay = 86400;
constexpr int64_t kSomeDay = 20000 * kDay;  // 2024-10-04, 00:00 UTC

// The hour is not limited to 23: Clock(24, 0, 0) is midnight of the next day.
constexpr int64_t Clock(int h, int m, int s) { return kSomeDay + h * 3600 + m * 60 + s; }

class MockClockSetter : public ClockSetter {
 public:
  MOCK_METHOD(bool, SetSystemTime, (system_clock::time_point), (override));
  MOCK_METHOD(std::string, LastError, (), (const, override));
};

TEST(ClockCorrectionTest, NearestFullHour) {
  struct Case {
    int64_t before, after;
  };
  // Half an hour rounds up. Negative times need a division that rounds down: -1801 + 1800 is -1,
  // which belongs to hour -1 and gives -3600, where truncation would give 0.
  const Case cases[] = {
      {Clock(10, 29, 59), Clock(10, 0, 0)},
      {Clock(10, 30, 0), Clock(11, 0, 0)},
      {Clock(10, 0, 0), Clock(10, 0, 0)},
      {Clock(9, 59, 59), Clock(10, 0, 0)},
      {Clock(23, 45, 0), Clock(24, 0, 0)},  // into the next day
      {-1, 0},                              // before the epoch
      {-1801, -3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(NearestFullHour(c.before), c.after);
  }
}

system_clock::time_point At(int64_t secondsSinceEpoch, int ms = 0) {
  return system_clock::time_point(seconds(secondsSinceEpoch)) + milliseconds(ms);
}

TEST(ClockCorrectionTest, SetsTheLocalClockToItsNearestHour) {
  MockClockSetter setter;
  const int32_t japan = 9 * 3600;
  // 10:29:59.700 and 10:30:00 in Japan are 01:29:59.700 and 01:30:00 UTC.
  EXPECT_CALL(setter, SetSystemTime(At(Clock(1, 0, 0)))).WillOnce(Return(true));
  // The 700 ms must not be rounded up first: that would make it 10:30:00 and set the clock to
  // 11:00 instead of 10:00.
  EXPECT_TRUE(CorrectClockToNearestHour(setter, At(Clock(1, 29, 59), 700), japan));
  EXPECT_CALL(setter, SetSystemTime(At(Clock(2, 0, 0)))).WillOnce(Return(true));
  EXPECT_TRUE(CorrectClockToNearestHour(setter, At(Clock(1, 30, 0)), japan));
}

TEST(ClockCorrectionTest, HalfHourZoneLandsOnItsOwnFullHours) {
  MockClockSetter setter;
  // Rounding in UTC would give 05:00, which is 10:30 in this zone.
  const int32_t india = 5 * 3600 + 1800;
  // 10:29:59 local (04:59:59 UTC) becomes 10:00 local, 04:30 UTC.
  EXPECT_CALL(setter, SetSystemTime(At(Clock(4, 30, 0)))).WillOnce(Return(true));
  EXPECT_TRUE(CorrectClockToNearestHour(setter, At(Clock(4, 59, 59)), india));
}

// The time is already a full hour, yet the setter is still called once, and its refusal becomes
// the result.
TEST(ClockCorrectionTest, RefusalIsReported) {
  MockClockSetter setter;
  EXPECT_CALL(setter, SetSystemTime(testing::_)).WillOnce(Return(false));
  EXPECT_FALSE(CorrectClockToNearestHour(setter, At(Clock(1, 0, 0)), 0));
}

}  // namespace
}  // namespace qzt
