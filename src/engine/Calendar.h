#pragma once
// Dates for the schedulers: the weekday formula of the engine cycle, integer Julian day
// numbers for counting days, and the annual timer's choice of today's time table.
#include <cstdint>

#include "showdata/ShowData.h"

namespace qzt {

// A local date and time of day as the schedulers see it (whole seconds).
struct LocalDateTime {
  int Year = 2000;
  int Month = 1;   // 1..12
  int Day = 1;     // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Weekday = 6;  // 0 = Sunday
};

// Weekday 0 (Sunday) .. 6 (Saturday). Linear in `day`, so a day past the end of the
// month yields the weekday of the date it overflows to.
int Weekday(int year, int month, int day);

// The weekday's kanji as the screens show it: "日" (Sunday) .. "土"; "" outside 0..6.
const char* WeekdayName(int weekday);

// Integer Julian day number (noon-based), Fliegel and Van Flandern. Also linear in `day`.
int32_t JulianDayNumber(int year, int month, int day);

// Days of a month in the Gregorian calendar (February 29 in leap years).
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// A full LocalDateTime for a date and time of day, with the weekday filled in.
LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);

// The time table the annual timer names for a date with its weekday, or -1 when no entry
// applies. Entries are tried in order up to the first one whose FirstDate is -1; the first
// entry that matches decides, and its TimeTableNo is returned as stored.
int FindTodayTable(const AnnualTimer& timer, int year, int month, int day, int weekday);

}  // namespace qzt
