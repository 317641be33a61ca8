/*
 * Checks the calendar arithmetic and the search for the time table of a day against known dates.
 * The first tests compare weekdays, day numbers and month lengths directly. The timer tests fill a
 * table of entries through Add and query it through Find, which derives the weekday from the same
 * date, so the two cannot disagree. A query gives the table number of the first entry that takes
 * the date, or -1, so the order of the Add calls matters.
 */
#include "engine/Calendar.h"

#include <gtest/gtest.h>

#include <memory>

namespace qzt {
namespace {

TEST(CalendarTest, WeekdaysAndDayNumbers) {
  struct Case {
    int y, m, d, weekday;
    int32_t jdn;
  };
  // Weekdays count from 0 for Sunday to 6 for Saturday. The two expected columns confirm each
  // other, since (jdn + 1) % 7 is the weekday: 2451545 + 1 leaves 6, a Saturday. The row for March
  // 2100 follows a February of 28 days.
  const Case cases[] = {
      {2000, 1, 1, 6, 2451545},  {2000, 2, 29, 2, 2451604}, {1970, 1, 1, 4, 2440588},
      {2024, 1, 1, 1, 2460311},  {2024, 12, 31, 2, 2460676}, {2025, 12, 15, 1, 2461025},
      {2100, 3, 1, 1, 2488129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(Weekday(c.y, c.m, c.d), c.weekday);
    EXPECT_EQ(JulianDayNumber(c.y, c.m, c.d), c.jdn);
  }
  EXPECT_STREQ(WeekdayName(Weekday(2024, 6, 21)), "金");
  EXPECT_STREQ(WeekdayName(0), "日");
  EXPECT_STREQ(WeekdayName(7), "");
}

// The day may exceed the length of its month and is simply counted on: January has 31 days, so day
// 36 is 5 February, and in the leap year 2024 day 30 of February is 1 March.
TEST(CalendarTest, DaysPastTheMonthEndCountIntoTheNextMonth) {
  EXPECT_EQ(JulianDayNumber(2024, 1, 36), JulianDayNumber(2024, 2, 5));
  EXPECT_EQ(JulianDayNumber(2023, 12, 35), JulianDayNumber(2024, 1, 4));
  EXPECT_EQ(Weekday(2024, 1, 36), Weekday(2024, 2, 5));
  EXPECT_EQ(Weekday(2024, 2, 30), Weekday(2024, 3, 1));
}

TEST(CalendarTest, MonthLengths) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  // A century year is a leap year only if 400 divides it, which separates 2100 from 2000.
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  EXPECT_FALSE(IsValidDate(2023, 2, 29));
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
}

// Bit n of a day mask stands for weekday n, so Monday, weekday 1, is bit 1.
constexpr int16_t kMonday = 1 << 1;
constexpr int16_t kAllDays = 0x7F;
// Bits 0 to 4 are weeks 1 to 5 of the month. Bit 5 (0x20) is not among them: it selects every
// other week and has an effect only while these five are clear.
constexpr int16_t kAllWeeks = 0x1F;

class AnnualTimerTest : public testing::Test {
 protected:
  // Zeroing alone would not make an entry empty: the search ends at a FirstDate of -1, and unused
  // include and exclude slots hold -1 too.
  AnnualTimerTest() : timer_(std::make_unique<AnnualTimer>()) {
    for (AnnualTimerEntry& e : timer_->Entries) {
      e = AnnualTimerEntry{};
      e.FirstDate = -1;
      e.LastDate = -1;
      e.TimeTableNo = -1;
      for (int k = 0; k < kAnnualDates; ++k) e.IncludeDates[k] = e.ExcludeDates[k] = -1;
    }
  }

  // Fills the table from the front without gaps, because the search stops at the first empty
  // entry. The reference points into the table, so a test can still set included or excluded
  // dates.
  AnnualTimerEntry& Add(int32_t first, int32_t last, int16_t days, int16_t weeks, int16_t table) {
    AnnualTimerEntry& e = timer_->Entries[count_++];
    e.FirstDate = first;
    e.LastDate = last;
    e.DayMask = days;
    e.WeekMask = weeks;
    e.TimeTableNo = table;
    return e;
  }

  int Find(int y, int m, int d) const { return FindTodayTable(*timer_, y, m, d, Weekday(y, m, d)); }

  std::unique_ptr<AnnualTimer> timer_;
  int count_ = 0;
};

TEST_F(AnnualTimerTest, PeriodWithoutYearRunsOverNewYear) {
  struct Case {
    int firstMonth, firstDay, lastMonth, lastDay;
    int y, m, d, table;
  };
  // When the first date falls later in the year than the last, a day matches from the first date
  // onward or up to the last, both ends included. For 12/1 to 2/28, 15 January matches by the
  // second half, while 30 November and 1 March lie in the gap. 29 February is already past 2/28.
  const Case cases[] = {
      {12, 1, 2, 28, 2025, 1, 15, 4},   {12, 1, 2, 28, 2025, 12, 15, 4},
      {12, 1, 2, 28, 2025, 12, 1, 4},   {12, 1, 2, 28, 2026, 2, 28, 4},
      {12, 1, 2, 28, 2025, 11, 30, -1}, {12, 1, 2, 28, 2025, 3, 1, -1},
      {12, 1, 2, 28, 2024, 2, 29, -1},
      // A period that wraps inside one month: everything but March 11 to 14.
      {3, 15, 3, 10, 2025, 3, 5, 4},    {3, 15, 3, 10, 2025, 3, 10, 4},
      {3, 15, 3, 10, 2025, 3, 15, 4},   {3, 15, 3, 10, 2025, 3, 31, 4},
      {3, 15, 3, 10, 2025, 7, 1, 4},    {3, 15, 3, 10, 2025, 2, 1, 4},
      {3, 15, 3, 10, 2025, 3, 11, -1},  {3, 15, 3, 10, 2025, 3, 14, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstMonth << "/" << c.firstDay << "-" << c.lastMonth
                                    << "/" << c.lastDay << " on " << c.y << "-" << c.m << "-"
                                    << c.d);
    count_ = 0;  // each case replaces the first entry
    // The packed year is 0 because the every-year bit leaves only month and day to be compared.
    Add(kEveryYearBit | PackDate(0, c.firstMonth, c.firstDay),
        kEveryYearBit | PackDate(0, c.lastMonth, c.lastDay), kAllDays, kAllWeeks, 4);
    EXPECT_EQ(Find(c.y, c.m, c.d), c.table);
  }
}

TEST_F(AnnualTimerTest, WeeksOfTheMonth) {
  // January 2024 starts on a Monday: weeks 1 and 3 take the 1st and the 15th.
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kMonday, 0x01 | 0x04, 2);
  EXPECT_EQ(Find(2024, 1, 1), 2);
  EXPECT_EQ(Find(2024, 1, 15), 2);
  EXPECT_EQ(Find(2024, 1, 8), -1);
  EXPECT_EQ(Find(2024, 1, 22), -1);
  EXPECT_EQ(Find(2024, 1, 29), -1);
  EXPECT_EQ(Find(2024, 1, 2), -1);  // a Tuesday of week 1
}

// Weeks are blocks of seven days from the 1st, (day - 1) / 7 + 1: day 28 gives 4 and day 29 gives
// 5.
TEST_F(AnnualTimerTest, FifthWeekIsDays29To31) {
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kAllDays, 0x10, 9);
  EXPECT_EQ(Find(2024, 1, 29), 9);
  EXPECT_EQ(Find(2024, 1, 31), 9);
  EXPECT_EQ(Find(2024, 1, 28), -1);
}

// The alternation runs on across month ends: 19 February is 14 days after the first Monday and 4
// March 28 days, both even weeks, while 11 March is 35 days after it and is skipped.
TEST_F(AnnualTimerTest, EveryOtherWeekCountsFromTheFirstMatchingDay) {
  // The period starts on Tuesday 30 January; its first Monday is 5 February.
  Add(PackDate(2024, 1, 30), PackDate(2024, 12, 31), kMonday, 0x20, 6);
  EXPECT_EQ(Find(2024, 2, 5), 6);
  EXPECT_EQ(Find(2024, 2, 12), -1);
  EXPECT_EQ(Find(2024, 2, 19), 6);
  EXPECT_EQ(Find(2024, 3, 4), 6);
  EXPECT_EQ(Find(2024, 3, 11), -1);
  EXPECT_EQ(Find(2024, 2, 6), -1);  // Tuesday
}

TEST_F(AnnualTimerTest, WeekBitsTakePrecedenceOverEveryOtherWeek) {
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kMonday, 0x20 | 0x02, 3);
  // The 8th is one week after the first Monday, so the alternation alone would skip it; the week 2
  // bit decides.
  EXPECT_EQ(Find(2024, 1, 8), 3);   // week 2
  EXPECT_EQ(Find(2024, 1, 1), -1);  // every other week would take it, week 1 does not
}

TEST_F(AnnualTimerTest, ExcludedDateFallsThroughToLaterEntries) {
  AnnualTimerEntry& all = Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kAllDays, kAllWeeks, 3);
  // An exclusion only takes the date from this entry, and the search goes on to the next one. The
  // date queried sits in the second slot, so more than the first slot has to be read.
  all.ExcludeDates[0] = PackDate(2024, 5, 4);
  all.ExcludeDates[1] = PackDate(2024, 5, 5);
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kAllDays, kAllWeeks, 7);
  EXPECT_EQ(Find(2024, 5, 5), 7);
  EXPECT_EQ(Find(2024, 5, 6), 3);
}

TEST_F(AnnualTimerTest, EntryWithoutWeeksMatchesNoDay) {
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kAllDays, 0, 5);
  EXPECT_EQ(Find(2024, 5, 6), -1);
}

TEST_F(AnnualTimerTest, IncludedDateNeedsNoDayOrWeek) {
  AnnualTimerEntry& e = Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0, 0, 12);
  e.IncludeDates[0] = PackDate(2024, 5, 3);
  EXPECT_EQ(Find(2024, 5, 3), 12);
  EXPECT_EQ(Find(2024, 5, 4), -1);
  // Outside the period an included date does not count.
  e.IncludeDates[1] = PackDate(2025, 1, 1);
  EXPECT_EQ(Find(2025, 1, 1), -1);
}

TEST_F(AnnualTimerTest, FirstMatchingEntryWinsAndAnEmptyEntryEndsTheList) {
  Add(PackDate(2024, 6, 1), PackDate(2024, 6, 30), kAllDays, kAllWeeks, 1);
  Add(PackDate(2024, 1, 1), PackDate(2024, 12, 31), kAllDays, kAllWeeks, 2);
  EXPECT_EQ(Find(2024, 6, 10), 1);
  EXPECT_EQ(Find(2024, 7, 10), 2);
  // The second entry still covers 10 July, but an empty entry is the end of the list and not a
  // gap, so it is no longer reached.
  timer_->Entries[0].FirstDate = -1;
  EXPECT_EQ(Find(2024, 7, 10), -1);
}

}  // namespace
}  // namespace qzt
