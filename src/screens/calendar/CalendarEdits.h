#pragma once
// The changes the schedule editors make to the annual timer, its date lists and the time
// tables, on the records alone. The editors call them with the engine mutex held (the engine
// cycle reads these tables and writes the row states).
#include <cstdint>
#include <string_view>

#include "engine/Calendar.h"
#include "showdata/ShowData.h"

namespace qzt {

constexpr int32_t kLastDateOfNewEntry = PackDate(2099, 12, 31);

int CountDates(const DateList& dates);

// ---- annual timer ----
// Clears the entry and gives it the period today .. 2099/12/31.
void NewAnnualEntry(ShowData& data, int entry, const LocalDateTime& today);
// The entry applies every year: on a new entry from today's month and day to 12/31,
// otherwise both dates keep month and day and lose their year.
void MakeEveryYear(ShowData& data, int entry, bool newEntry, const LocalDateTime& today);
// Field 0 of an every-year entry: both dates take the current year (the every-year bit goes).
void GiveYear(AnnualTimerEntry& e, int year);
// Puts a typed value into a date: part 0 the year (2000 + value), 1 the month, 2 the day.
// Month and day keep the every-year bit.
int32_t WithDatePart(int32_t date, int part, int value);
// F1..F4 (1..4) on the week and weekday fields 6..18; false when nothing applies.
bool ApplyMaskKey(AnnualTimerEntry& e, int field, int fkey);
// Entries from `entry` on move down by one (the last one is dropped); `entry` becomes new.
void InsertAnnualEntry(ShowData& data, int entry, const LocalDateTime& today);
// The entries after `entry` move up by one; the last record is cleared.
void DeleteAnnualEntry(ShowData& data, int entry);

// ---- date lists (50 dates, ended by -1) ----
// Ascending, by exchange (equal dates keep their order).
void SortDates(int32_t* dates);
void DeleteDate(int32_t* dates, int index);

// The date search's text "YY/MM/DD": two digits each at 0, 3 and 6, a real Gregorian date
// of year 2000 + YY. False for anything else.
bool ParseSearchDate(std::string_view text, int& year, int& month, int& day);

// ---- time tables ----
// Replaces the hours (part 0), minutes (1) or seconds (2) of a fixed time, keeping the
// hundredths; the entry becomes a fixed time (kind 1).
void SetTimePart(TimeTableEntry& e, int part, int value);
// Whether a row other than `exceptRow` of the table has this kind.
bool TableHasKind(const TimeTable& table, int16_t kind, int exceptRow);
// Rows from `row` on move down (the 128th is dropped); `row` becomes 00:00:00 without a program.
void InsertTableEntry(ShowData& data, int table, int row);
// The rows after `row` move up; the 128th is cleared.
void DeleteTableEntry(ShowData& data, int table, int row);
// Start-up, unconditional, sunrise and sunset rows by offset, then fixed times by time.
void SortTimeTable(TimeTable& table);

}  // namespace qzt
