// The local wall clock: the zone's offset is taken once per second read, and still follows
// a daylight-saving change to the second and a clock set back or forward.
#include "engine/EngineClock.h"

#include <gtest/gtest.h>

#include "ScopedTimeZone.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"

namespace qzt {
namespace {

// Milliseconds since 1970-01-01 of a calendar moment, read as UTC or as local time alike.
int64_t Ms(int year, int month, int day, int hour, int minute, int second, int ms) {
  return LocalMsFromWallTime(MakeLocalDateTime(year, month, day, hour, minute, second)) + ms;
}

TEST(LocalZoneOffsetTest, FollowsDaylightSavingChangesAndClockJumps) {
  // Summer time from the last Sunday of March 01:00 UTC to the last Sunday of October
  // 01:00 UTC (02:00 summer time).
  ScopedTimeZone zone("GMT0BST,M3.5.0/1,M10.5.0");
  constexpr int64_t kHour = 3600000;
  struct Read {
    const char* what;
    int64_t utcMs;
    int64_t offsetMs;
  } reads[] = {
      {"winter", Ms(2026, 3, 29, 0, 59, 59, 0), 0},
      {"same second", Ms(2026, 3, 29, 0, 59, 59, 999), 0},
      {"summer time begins", Ms(2026, 3, 29, 1, 0, 0, 0), kHour},
      {"clock set back", Ms(2026, 3, 29, 0, 59, 59, 500), 0},
      {"clock set forward", Ms(2026, 10, 25, 0, 59, 59, 999), kHour},
      {"summer time ends", Ms(2026, 10, 25, 1, 0, 0, 0), 0},
      {"same second again", Ms(2026, 10, 25, 1, 0, 0, 1), 0},
  };
  LocalZoneOffset local;
  for (const Read& r : reads) EXPECT_EQ(local.LocalMs(r.utcMs), r.utcMs + r.offsetMs) << r.what;
}

}  // namespace
}  // namespace qzt
