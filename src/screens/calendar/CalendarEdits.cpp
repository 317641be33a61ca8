/*
 * Edits the annual entries, date lists and time tables in place, in arrays of fixed length. Used
 * rows stand together at the front, and the first -1 date or kEntryEnd kind ends them, so
 * inserting and deleting shift the rest of the array rather than leave a gap. Nothing here locks
 * or redraws. Apart from DeleteDate, the functions taking an index do not check it, so callers
 * must pass one inside the array.
 */
#include "screens/calendar/CalendarEdits.h"

#include <cstring>
#include <utility>

namespace qzt {

namespace {

constexpr int kEveryOtherWeekBit = 0x20;

int32_t TodayPacked(const LocalDateTime& today) { return PackDate(today.Year, today.Month, today.Day); }

bool TwoDigits(std::string_view text, std::size_t at, int& value) {
  // Short text fails here before either character is read; `value` is set only on success.
  if (at + 2 > text.size()) return false;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

// The sort key of a row: its kind, fixed times (kind 1) after every other kind.
int SortKey(const TimeTableEntry& e) { return e.Kind == 1 ? 1001 : e.Kind; }

}  // namespace

int CountDates(const DateList& dates) {
  // A full list has no -1 behind it, so the bound on n ends the count at kAnnualDates.
  int n = 0;
  while (n < kAnnualDates && dates[static_cast<std::size_t>(n)] != -1) ++n;
  return n;
}

void NewAnnualEntry(ShowData& data, int entry, const LocalDateTime& today) {
  // Clearing comes first, as it would otherwise undo the dates set below.
  data.ClearAnnualEntry(entry);
  AnnualTimerEntry& e = data.Annual.Entries[entry];
  e.FirstDate = TodayPacked(today);
  e.LastDate = kLastDateOfNewEntry;
}

void MakeEveryYear(ShowData& data, int entry, bool newEntry, const LocalDateTime& today) {
  AnnualTimerEntry& e = data.Annual.Entries[entry];
  if (newEntry) {
    data.ClearAnnualEntry(entry);
    e.FirstDate = kEveryYearBit | PackDate(0, today.Month, today.Day);
    e.LastDate = kEveryYearBit | PackDate(0, 12, 31);
    return;
  }
  // Only month and day are carried over; the year is packed as 0, with the every-year bit in
  // front.
  const int32_t first = e.FirstDate, last = e.LastDate;
  e.FirstDate = kEveryYearBit | PackDate(0, PackedMonth(first), PackedDay(first));
  e.LastDate = kEveryYearBit | PackDate(0, PackedMonth(last), PackedDay(last));
}

void GiveYear(AnnualTimerEntry& e, int year) {
  const int32_t first = e.FirstDate, last = e.LastDate;
  e.FirstDate = PackDate(year, PackedMonth(first), PackedDay(first));
  e.LastDate = PackDate(year, PackedMonth(last), PackedDay(last));
}

int32_t WithDatePart(int32_t date, int part, int value) {
  const int32_t everyYear = date & kEveryYearBit;
  int y = PackedYear(date), m = PackedMonth(date), d = PackedDay(date);
  // A typed year drops the every-year bit: 26 on an every-year 03/15 gives 2026/03/15, while month
  // 4 on it gives an every-year 04/15.
  if (part == 0) return PackDate(2000 + value, m, d);
  if (part == 1) m = value;
  if (part == 2) d = value;
  return everyYear | PackDate(y, m, d);
}

bool ApplyMaskKey(AnnualTimerEntry& e, int field, int fkey) {
  if (fkey < 1 || fkey > 4) return false;
  if (field >= 6 && field <= 10) {
    // Fields 6..10 map to bits 0..4. Each key here also clears the every-other-week bit, because
    // single weeks and every other week exclude each other: F1 on field 8 turns 0x20 into 0x04.
    const int bit = 1 << (field - 6);
    const int weeks = e.WeekMask;
    switch (fkey) {
      case 1: e.WeekMask = static_cast<int16_t>((weeks | bit) & ~kEveryOtherWeekBit); break;
      case 2: e.WeekMask = static_cast<int16_t>(weeks & ~(bit | kEveryOtherWeekBit)); break;
      case 3: e.WeekMask = 0x1F; break;
      default: e.WeekMask = 0; break;
    }
    return true;
  }
  if (field == 11) {
    // F1 replaces the chosen weeks with the every-other-week bit alone, F3 goes back to all five
    // weeks, and F2 and F4 both leave the mask empty.
    e.WeekMask = static_cast<int16_t>(fkey == 1 ? kEveryOtherWeekBit : fkey == 3 ? 0x1F : 0);
    return true;
  }
  if (field >= 12 && field <= 18) {
    // Bit 0 is Sunday (field 12) and bit 6 Saturday (field 18), the order in which the row text
    // shows them.
    const int bit = 1 << (field - 12);
    const int days = e.DayMask;
    switch (fkey) {
      case 1: e.DayMask = static_cast<int16_t>(days | bit); break;
      case 2: e.DayMask = static_cast<int16_t>(days & ~bit); break;
      case 3: e.DayMask = 0x7F; break;
      default: e.DayMask = 0; break;
    }
    return true;
  }
  return false;
}

void InsertAnnualEntry(ShowData& data, int entry, const LocalDateTime& today) {
  AnnualTimerEntry* entries = data.Annual.Entries;
  // The ranges overlap, hence memmove. The count stops one short of the array's end, so the last
  // entry is overwritten instead of pushed out; on the last entry itself nothing moves.
  std::memmove(&entries[entry + 1], &entries[entry],
               sizeof(AnnualTimerEntry) * static_cast<std::size_t>(kAnnualEntries - 1 - entry));
  NewAnnualEntry(data, entry, today);
}

void DeleteAnnualEntry(ShowData& data, int entry) {
  AnnualTimerEntry* entries = data.Annual.Entries;
  std::memmove(&entries[entry], &entries[entry + 1],
               sizeof(AnnualTimerEntry) * static_cast<std::size_t>(kAnnualEntries - 1 - entry));
  // After the shift the last two records are equal, so the last is cleared to leave no duplicate.
  data.ClearAnnualEntry(kAnnualEntries - 1);
}

void SortDates(int32_t* dates) {
  int n = 0;
  while (n < kAnnualDates && dates[n] != -1) ++n;
  // Only the n dates before the end mark take part; -1 would otherwise sort to the front and make
  // the list look empty.
  for (int i = 0; i < n - 1; ++i)
    for (int k = i + 1; k < n; ++k)
      if (dates[i] > dates[k]) std::swap(dates[i], dates[k]);
}

void DeleteDate(int32_t* dates, int index) {
  if (index < 0 || index >= kAnnualDates) return;
  for (int i = index; i < kAnnualDates - 1; ++i) dates[i] = dates[i + 1];
  // Refilling the last place with -1 keeps even a formerly full list ended.
  dates[kAnnualDates - 1] = -1;
}

bool ParseSearchDate(std::string_view text, int& year, int& month, int& day) {
  int yy = 0, mm = 0, dd = 0;
  if (!TwoDigits(text, 0, yy) || !TwoDigits(text, 3, mm) || !TwoDigits(text, 6, dd)) return false;
  if (!IsValidDate(2000 + yy, mm, dd)) return false;
  // The results are written only after every check has passed, so a failed parse leaves the
  // caller's values alone.
  year = 2000 + yy;
  month = mm;
  day = dd;
  return true;
}

void SetTimePart(TimeTableEntry& e, int part, int value) {
  const int32_t time = e.Time;
  // Time counts hundredths of a second, 360000 to the hour. 01:02:03.45 is 372345; setting the
  // minutes to 30 gives 540345, which is 01:30:03.45.
  int32_t hours = time / 360000, minutes = time / 6000 % 60, seconds = time / 100 % 60;
  const int32_t hundredths = time % 100;
  if (part == 0) hours = value;
  if (part == 1) minutes = value;
  if (part == 2) seconds = value;
  e.Time = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  e.Kind = 1;
}

bool TableHasKind(const TimeTable& table, int16_t kind, int exceptRow) {
  for (int row = 0; row < kTimeTableEntries; ++row) {
    const int16_t k = table.Entries[row].Kind;
    // Rows behind the end mark are not part of the table, so whatever kind they hold does not
    // count.
    if (k == kEntryEnd) break;
    if (row != exceptRow && k == kind) return true;
  }
  return false;
}

void InsertTableEntry(ShowData& data, int table, int row) {
  TimeTableEntry* entries = data.TimeTables.Tables[table].Entries;
  std::memmove(&entries[row + 1], &entries[row],
               sizeof(TimeTableEntry) * static_cast<std::size_t>(kTimeTableEntries - 1 - row));
  data.ClearTimeTableEntry(table, row);
  // Set after the clear, so that the new row counts as a fixed time.
  entries[row].Kind = 1;
}

void DeleteTableEntry(ShowData& data, int table, int row) {
  TimeTableEntry* entries = data.TimeTables.Tables[table].Entries;
  std::memmove(&entries[row], &entries[row + 1],
               sizeof(TimeTableEntry) * static_cast<std::size_t>(kTimeTableEntries - 1 - row));
  data.ClearTimeTableEntry(table, kTimeTableEntries - 1);
}

void SortTimeTable(TimeTable& table) {
  int n = 0;
  while (n < kTimeTableEntries && table.Entries[n].Kind != kEntryEnd) ++n;
  for (int i = 0; i < n - 1; ++i) {
    for (int k = i + 1; k < n; ++k) {
      TimeTableEntry& a = table.Entries[i];
      TimeTableEntry& b = table.Entries[k];
      const int ka = SortKey(a), kb = SortKey(b);
      // Time decides only between rows of the same key. A fixed time has key 1001, so it goes
      // behind a row of kind 2 however early it is.
      if (ka > kb || (ka == kb && a.Time > b.Time)) std::swap(a, b);
    }
  }
}

}  // namespace qzt
