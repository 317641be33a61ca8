/*
 * Checks the sun calculation and the table of places that feeds it: Julian day, rise and set for a
 * date and place, and the UTC offset of a local date. SunTimesFor takes that offset as an
 * argument, so its tests give the same result on a machine in any zone; only the offset test
 * switches the zone. The tests pick places from AreaTable by index, so moving an entry breaks sun
 * tests as well as table tests.
 */
#include "engine/SunTimes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ScopedTimeZone.h"
#include "engine/AreaTable.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr int kJapan = 9 * 3600;  // UTC+9

TEST(SunTimesTest, JulianDayAtZeroHours) {
  // Julian days begin at noon, so zero hours of a calendar date always ends in .5.
  EXPECT_DOUBLE_EQ(JulianDay(2000, 1, 1), 2451544.5);
  EXPECT_DOUBLE_EQ(JulianDay(2024, 6, 21), 2460482.5);
  // The Gregorian reform: 4 October 1582 (Julian) is followed by 15 October.
  EXPECT_DOUBLE_EQ(JulianDay(1582, 10, 4), 2299159.5);
  // Ten calendar dates are skipped, yet the day number rises by exactly 1.
  EXPECT_DOUBLE_EQ(JulianDay(1582, 10, 15), 2299160.5);
}

TEST(SunTimesTest, TokyoSolsticesGiveThePublishedMinutes) {
  const AreaEntry& tokyo = AreaTable()[kDefaultAreaNo];
  struct Case {
    int y, m, d, riseH, riseM, setH, setM;
  };
  const Case cases[] = {
      {2024, 6, 21, 4, 25, 19, 0},
      {2024, 12, 21, 6, 47, 16, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    SunTimes s = SunTimesFor(c.y, c.m, c.d, tokyo.Longitude, tokyo.Latitude, kJapan);
    EXPECT_EQ(s.RiseHour, c.riseH);
    EXPECT_EQ(s.RiseMinute, c.riseM);
    EXPECT_EQ(s.SetHour, c.setH);
    EXPECT_EQ(s.SetMinute, c.setM);
  }
}

TEST(SunTimesTest, CrossingInTheLastHalfMinuteOfAnHourKeepsItsHour) {
  // Tokyo's sunset on 2024-06-16 lies between 18:58:30 and 18:59:30.
  const AreaEntry& tokyo = AreaTable()[kDefaultAreaNo];
  SunTimes s = SunTimesFor(2024, 6, 16, tokyo.Longitude, tokyo.Latitude, kJapan);
  EXPECT_EQ(s.SetHour, 18);
  EXPECT_EQ(s.SetMinute, 59);
  // SunsetTime is in hundredths of a second since midnight: 18:59 is 68340 s, so 6834000.
  EXPECT_EQ(s.SunsetTime(), (18 * 3600 + 59 * 60) * 100);
}

TEST(SunTimesTest, NoCrossingOnPolarDayAndNight) {
  // At 75°N the sun does not set in June and does not rise in December; both cases give the same
  // -1.
  for (int month : {6, 12}) {
    SunTimes s = SunTimesFor(2024, month, 21, 25.0, 75.0, 0);
    EXPECT_EQ(s.RiseHour, -1);
    EXPECT_EQ(s.RiseMinute, -1);
    EXPECT_EQ(s.SetHour, -1);
    // The combined time has to be -1 as well. Putting it together from hour -1 and minute -1 would
    // give (-3600 - 60) * 100 = -366000, which callers testing for -1 would miss.
    EXPECT_EQ(s.SunriseTime(), -1);
    EXPECT_EQ(s.SunsetTime(), -1);
  }
}

TEST(SunTimesTest, TimesAreInTheGivenZone) {
  // Sunrise at 51.5°N, 1.17°W on 2024-06-21 is 03:47 UT.
  const AreaEntry& london = AreaTable()[148];
  struct Case {
    int offsetSeconds, riseHour, riseMinute;
  };
  // The result wraps within the day: 03:47 less 5 h 30 min is -1:43, which reads as 22:17.
  const Case cases[] = {{kJapan, 12, 47}, {0, 3, 47}, {3600, 4, 47}, {-5 * 3600 - 1800, 22, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetSeconds);
    SunTimes s = SunTimesFor(2024, 6, 21, london.Longitude, london.Latitude, c.offsetSeconds);
    EXPECT_EQ(s.RiseHour, c.riseHour);
    EXPECT_EQ(s.RiseMinute, c.riseMinute);
  }
}

TEST(SunTimesTest, LocalOffsetComesFromTheMachinesZoneWithDaylightSaving) {
  struct Case {
    const char* zone;
    int month, offsetSeconds;
  };
  // In these zone strings a positive number lies west of Greenwich, so EST5EDT is UTC-5, and -4 h
  // in June with daylight saving.
  const Case cases[] = {{kJapanZone, 6, kJapan},
                        {"UTC0", 6, 0},
                        {"GMT0BST,M3.5.0/1,M10.5.0", 12, 0},
                        {"GMT0BST,M3.5.0/1,M10.5.0", 6, 3600},
                        {"EST5EDT,M3.2.0,M11.1.0", 6, -4 * 3600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(UtcOffsetOfLocalDate(2024, c.month, 21), c.offsetSeconds);
  }
}

TEST(AreaTableTest, NamedEntriesAndLayout) {
  struct Case {
    int no;
    const char* name;
    double longitude, latitude;
  };
  const Case cases[] = {
      {0, "北海道(札幌)", 141.35, 43.05}, {13, "東京", 139.75, 35.68},
      {47, "沖縄", 127.68, 26.22},        {48, "宮古島", 125.28, 24.78},
      {49, "アテネ", 23.72, 38.0},        {148, "ロンドン", -1.17, 51.5},
      {157, "北京", 116.43, 39.92},
  };
  for (const Case& c : cases) {
    const AreaEntry& e = AreaTable()[c.no];
    // The table stores the name as a fixed-width Shift-JIS field; decoding it here and asking
    // AreaName must lead to the same text.
    EXPECT_EQ(ReadSjisField(e.Name, kAreaNameWidth), c.name);
    EXPECT_EQ(AreaName(c.no), c.name);
    EXPECT_DOUBLE_EQ(e.Longitude, c.longitude);
    EXPECT_DOUBLE_EQ(e.Latitude, c.latitude);
  }
  // kAreaCount is one past the last index: the answer is an empty name, not a read beyond the
  // table.
  EXPECT_EQ(AreaName(kAreaCount), "");
  EXPECT_FALSE(IsValidAreaNo(-1));
}

TEST(AreaTableTest, EveryEntryHasANameAndAPlace) {
  for (int i = 0; i < kAreaCount; ++i) {
    const AreaEntry& e = AreaTable()[i];
    SCOPED_TRACE(i);
    EXPECT_NE(e.Name[0], '\0');
    // The last byte stays zero, so a name may fill at most kAreaNameWidth - 1 bytes.
    EXPECT_EQ(e.Name[kAreaNameWidth - 1], '\0');
    EXPECT_GE(e.Longitude, -180.0);
    EXPECT_LE(e.Longitude, 180.0);
    EXPECT_GE(e.Latitude, -90.0);
    EXPECT_LE(e.Latitude, 90.0);
    // Japanese entries lie in Japan.
    if (i <= 48) {
      // This also catches swapped columns, since a latitude in Japan is far below 122.
      EXPECT_GT(e.Longitude, 122.0);
      EXPECT_GT(e.Latitude, 24.0);
    }
  }
}

}  // namespace
}  // namespace qzt
