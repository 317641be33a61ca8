#include "engine/Calendar.h"

namespace qzt {

namespace {

constexpr int kWeekBits = 0x1F;      // WeekMask bits 0..4: weeks 1..5 of the month
constexpr int kEveryOtherWeek = 0x20;  // WeekMask bit 5

bool InList(const DateList& dates, int32_t packed) {
  for (int32_t d : dates) {
    if (d == -1) return false;
    if (d == packed) return true;
  }
  return false;
}

// A period's bounds for the date being tested. A period without year takes the year of
// that date; one that runs over New Year starts in the previous year, or ends in the next
// one when the date lies on or after the period's first day within its year.
void PeriodFor(const AnnualTimerEntry& e, int year, int month, int day, int32_t& first,
               int32_t& last) {
  first = e.FirstDate;
  last = e.LastDate;
  if ((first & kEveryYearBit) == 0) return;
  int fm = PackedMonth(first), fd = PackedDay(first);
  int lm = PackedMonth(last), ld = PackedDay(last);
  int firstYear = year, lastYear = year;
  bool wraps = (lm << 8 | ld) < (fm << 8 | fd);
  if (wraps) {
    if ((fm << 8 | fd) <= (month << 8 | day)) {
      lastYear = year + 1;
    } else {
      firstYear = year - 1;
    }
  }
  first = PackDate(firstYear, fm, fd);
  last = PackDate(lastYear, lm, ld);
}

// Every other week: counted in whole weeks from the first date on or after the period's
// start that falls on the same weekday.
bool InEveryOtherWeek(int32_t first, int year, int month, int day, int weekday) {
  int fy = PackedYear(first), fm = PackedMonth(first), fd = PackedDay(first);
  for (int k = 0; k < 7; ++k) {
    if (Weekday(fy, fm, fd + k) != weekday) continue;
    int32_t days = JulianDayNumber(year, month, day) - JulianDayNumber(fy, fm, fd + k);
    return (days / 7) % 2 == 0;
  }
  return false;
}

}  // namespace

int Weekday(int year, int month, int day) {
  int m = month, y = year;
  if (month < 3) {
    m = month + 12;
    y = year - 1;
  }
  int w = (day + y + y / 4 - y / 100 + y / 400 + (26 * m + 16) / 10) % 7;
  return w < 0 ? w + 7 : w;
}

const char* WeekdayName(int weekday) {
  static const char* const kNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
  return weekday >= 0 && weekday < 7 ? kNames[weekday] : "";
}

int32_t JulianDayNumber(int year, int month, int day) {
  int32_t a = (month - 14) / 12;
  return day - 32075 + 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
         3 * ((year + 4900 + a) / 100) / 4;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return day >= 1 && day <= DaysInMonth(year, month);
}

LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour, int minute, int second) {
  return LocalDateTime{year, month, day, hour, minute, second, Weekday(year, month, day)};
}

int FindTodayTable(const AnnualTimer& timer, int year, int month, int day, int weekday) {
  const int32_t packed = PackDate(year, month, day);
  for (const AnnualTimerEntry& e : timer.Entries) {
    if (e.FirstDate == -1) break;
    int32_t first = 0, last = 0;
    PeriodFor(e, year, month, day, first, last);
    if (packed < first || packed > last) continue;
    if (InList(CopyOfArray(e, &AnnualTimerEntry::ExcludeDates), packed)) continue;
    if (InList(CopyOfArray(e, &AnnualTimerEntry::IncludeDates), packed)) return e.TimeTableNo;
    if (weekday < 0 || weekday > 6 || (e.DayMask & (1 << weekday)) == 0) continue;
    if (e.WeekMask & kWeekBits) {
      int week = (day - 1) / 7;
      if (e.WeekMask & (1 << week)) return e.TimeTableNo;
      continue;
    }
    if ((e.WeekMask & kEveryOtherWeek) && InEveryOtherWeek(first, year, month, day, weekday)) {
      return e.TimeTableNo;
    }
  }
  return -1;
}

}  // namespace qzt
