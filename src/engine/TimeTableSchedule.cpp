#include "engine/TimeTableSchedule.h"

#include <limits>

#include "engine/AreaTable.h"

namespace qzt {

namespace {

// Cycles with a new weekday before the schedule takes the new day (so a clock that is
// being set does not switch days back and forth).
constexpr int kDayChangeCycles = 4;

int64_t Centiseconds(const LocalDateTime& now) {
  return (now.Hour * 3600 + now.Minute * 60 + now.Second) * int64_t{100};
}

bool Timeless(int16_t kind) { return kind == kEntryStartUp || kind == kEntryNoTime; }

}  // namespace

bool RowTimeOfDay(const TimeTableEntry& row, int32_t sunrise, int32_t sunset, int64_t& time) {
  switch (row.Kind) {
    case kEntryEnd:
    case kEntryStartUp:
    case kEntryNoTime:
      return false;
    case kEntrySunrise:
      if (sunrise < 0) return false;
      time = int64_t{sunrise} + row.Time;
      return true;
    case kEntrySunset:
      if (sunset < 0) return false;
      time = int64_t{sunset} + row.Time;
      return true;
    default:
      time = row.Time;
      return true;
  }
}

int LastPassedRow(const TimeTable& table, int32_t sunrise, int32_t sunset) {
  int best = -1;
  int64_t bestTime = 0;
  for (int row = 0; row < kTimeTableEntries; ++row) {
    const TimeTableEntry& e = table.Entries[row];
    if (e.Kind == kEntryEnd) break;
    if (e.State != RowDone) continue;
    int64_t time = std::numeric_limits<int64_t>::min();
    if (Timeless(e.Kind)) {
      time = e.Time;
    } else {
      RowTimeOfDay(e, sunrise, sunset, time);  // a missing sun event keeps the minimum
    }
    if (best == -1 || time > bestTime) {
      best = row;
      bestTime = time;
    }
  }
  return best;
}

TimeTableSchedule::TimeTableSchedule(ShowData& data, EngineMailbox& mailbox)
    : data_(data), mailbox_(mailbox), longitude_(kInitialLongitude), latitude_(kInitialLatitude) {}

void TimeTableSchedule::SunTimesFor(int year, int month, int day) {
  const int areaNo = areaNo_.load(std::memory_order_relaxed);
  if (IsValidAreaNo(areaNo)) {
    longitude_ = AreaTable()[areaNo].Longitude;
    latitude_ = AreaTable()[areaNo].Latitude;
  }
  // The rows fire by the machine's clock, so the sun's times are read on it too.
  sun_ = qzt::SunTimesFor(year, month, day, longitude_, latitude_,
                          UtcOffsetOfLocalDate(year, month, day));
  sunrise_ = sun_.SunriseTime();
  sunset_ = sun_.SunsetTime();
}

const TimeTable* TimeTableSchedule::Today() const {
  return todayTable_ >= 0 ? &data_.TimeTables.Tables[todayTable_] : nullptr;
}

TimeTable* TimeTableSchedule::TodayMutable() {
  return todayTable_ >= 0 ? &data_.TimeTables.Tables[todayTable_] : nullptr;
}

int TimeTableSchedule::RowCount() const {
  const TimeTable* table = Today();
  if (table == nullptr) return 0;
  int n = 0;
  while (n < kTimeTableEntries && table->Entries[n].Kind != kEntryEnd) ++n;
  return n;
}

void TimeTableSchedule::ComputeRowStates(bool start, const LocalDateTime& now) {
  const int table = FindTodayTable(data_.Annual, now.Year, now.Month, now.Day, now.Weekday);
  // An entry naming no valid table leaves the day without one.
  todayTable_ = table >= 0 && table < kTimeTables ? table : -1;
  TimeTable* today = TodayMutable();
  if (today == nullptr) return;
  const int64_t nowCs = Centiseconds(now);
  for (TimeTableEntry& e : today->Entries) {
    if (e.Kind == kEntryEnd) break;
    if (e.Kind == kEntryStartUp) {
      e.State = RowInactive;
    } else if (e.Kind == kEntryNoTime) {
      e.State = start ? RowWaiting : RowDone;
    } else {
      int64_t time = 0;
      // A sun row on a day without that sun event counts as passed.
      bool waiting = RowTimeOfDay(e, sunrise_, sunset_, time) && nowCs <= time;
      e.State = waiting ? RowWaiting : RowDone;
    }
  }
}

void TimeTableSchedule::CheckTimeTables(const LocalDateTime& now, bool programRunning) {
  if (!autoRun_) {
    ComputeRowStates(true, now);
    return;
  }
  if (now.Weekday != lastWeekday_) {
    if (++dayChangeCycles_ >= kDayChangeCycles) NewDay(now, programRunning);
  } else {
    dayChangeCycles_ = 0;
  }
  if (requestedRow_ != -1) {
    if (PostRow(requestedRow_)) requestedRow_ = -1;
    return;
  }
  TimeTable* today = TodayMutable();
  if (!mailbox_.AcceptTimer.load() || today == nullptr) return;
  const int64_t nowCs = Centiseconds(now);
  // Rows after the first empty one are not part of the table and never run.
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    if (row == runningRow_) continue;
    TimeTableEntry& e = today->Entries[row];
    if (e.State != RowWaiting) continue;
    int64_t time = 0;
    if (e.Kind == kEntryNoTime || (RowTimeOfDay(e, sunrise_, sunset_, time) && time <= nowCs)) {
      // A row the mailbox cannot take now stays waiting and is tried again next cycle.
      if (PostRow(row)) e.State = RowDue;
      return;
    }
  }
}

// A new day: sun times and row states from the clock; unconditional rows ran on the day the
// schedule started and are not repeated.
void TimeTableSchedule::NewDay(const LocalDateTime& now, bool programRunning) {
  SunTimesFor(now.Year, now.Month, now.Day);
  ComputeRowStates(false, now);
  lastWeekday_ = now.Weekday;
  evaluatedDate_ = PackDate(now.Year, now.Month, now.Day);
  dayChangeCycles_ = 0;
  previousRow_ = -1;
  requestedRow_ = -1;
  dayChangedDuringRun_ = programRunning;
}

bool TimeTableSchedule::PostRow(int row) {
  if (!TryPostRequest(mailbox_, RequestTimeTableRowDue)) return false;
  dueRow_ = row;
  return true;
}

void TimeTableSchedule::RequestRow(int row) {
  if (!PostRow(row)) requestedRow_ = row;
}

void TimeTableSchedule::ScreenOpened(ScheduleOpening kind, const LocalDateTime& now,
                                     ContactInhibitFlags* inhibits) {
  const bool automatic = kind != ScheduleOpening::FromMenu;
  // From the menu the last evaluation is kept only while it is still today's.
  if (automatic || evaluatedDate_ != PackDate(now.Year, now.Month, now.Day)) {
    SunTimesFor(now.Year, now.Month, now.Day);
    ComputeRowStates(true, now);
    lastWeekday_ = now.Weekday;
    evaluatedDate_ = PackDate(now.Year, now.Month, now.Day);
    dayChangeCycles_ = 0;
  }
  autoRun_ = automatic;
  mailbox_.AcceptTimer.store(true);
  mailbox_.AcceptInputs.store(true);
  if (inhibits != nullptr) inhibits->ClearContactInhibits();
  runningRow_ = -1;
  previousRow_ = -1;
}

void TimeTableSchedule::ScreenClosed() {
  requestedRow_ = -1;
  mailbox_.AcceptTimer.store(false);
  mailbox_.AcceptInputs.store(false);
}

bool TimeTableSchedule::StartFromLastPassedRow() {
  TimeTable* today = TodayMutable();
  if (today == nullptr) return false;
  autoRun_ = true;
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    TimeTableEntry& e = today->Entries[row];
    if (e.Kind == kEntryNoTime && e.State == RowWaiting) e.State = RowDone;
  }
  const int row = LastPassedRow(*today, sunrise_, sunset_);
  if (row != -1) RequestRow(row);
  return true;
}

bool TimeTableSchedule::RepeatPreviousRow() {
  if (previousRow_ == -1) return false;
  RequestRow(previousRow_);
  return true;
}

bool TimeTableSchedule::ShowsRow(int row) const {
  if (!ValidRow(row)) return false;
  const int16_t state = Today()->Entries[row].State;
  if (autoRun_) return state == RowWaiting || row == previousRow_;
  return state == RowWaiting || state == RowDone;
}

void TimeTableSchedule::TablesEdited(const LocalDateTime& now) {
  if (dueRow_ != -1) {
    int posted = RequestTimeTableRowDue;
    mailbox_.RunnerRequest.compare_exchange_strong(posted, RequestNone);
    dueRow_ = -1;
  }
  requestedRow_ = -1;
  // While the schedule runs, unconditional rows ran when it started and stay done.
  ComputeRowStates(!autoRun_, now);
  if (!ValidRow(runningRow_)) runningRow_ = -1;
  if (!ValidRow(previousRow_)) previousRow_ = -1;
}

bool TimeTableSchedule::PerformDueRow(const ContactsAction& performContacts,
                                      const RunStarter& startRun) {
  TimeTable* today = TodayMutable();
  if (today == nullptr || !ValidRow(dueRow_)) return false;
  TimeTableEntry& e = today->Entries[dueRow_];
  e.State = RowDone;
  runningRow_ = dueRow_;
  dueRow_ = -1;
  if (performContacts) performContacts(e.Contacts);
  // A row without a program, or without a clock to run it on, only switches contacts.
  if (e.Program == -1 || e.ClockSource < 1 || e.ClockSource > 3) {
    previousRow_ = runningRow_;
    runningRow_ = -1;
    return true;
  }
  if (startRun) startRun(RowRunParameters{e.Program, e.ClockSource, e.TopLine, e.EndLine, e.RunMode});
  return true;
}

void TimeTableSchedule::RowRunEnded() {
  if (runningRow_ == -1) return;
  if (!dayChangedDuringRun_) previousRow_ = runningRow_;
  runningRow_ = -1;
  // The day change belonged to this run; the next run of the new day starts clean.
  dayChangedDuringRun_ = false;
}

bool TimeTableSchedule::PerformStartUpRow(const LocalDateTime& now,
                                          const ContactsAction& performContacts,
                                          const RunStarter& startRun) {
  ComputeRowStates(true, now);
  TimeTable* today = TodayMutable();
  if (today == nullptr) return false;
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    TimeTableEntry& e = today->Entries[row];
    if (e.Kind != kEntryStartUp) continue;
    e.State = RowDone;
    runningRow_ = row;
    if (performContacts) performContacts(e.Contacts);
    if (e.Program == -1) {
      previousRow_ = runningRow_;
      runningRow_ = -1;
      return false;
    }
    dueRow_ = -1;
    // The start-up program always runs on the internal clock.
    if (startRun) startRun(RowRunParameters{e.Program, 1, e.TopLine, e.EndLine, e.RunMode});
    return true;
  }
  return false;
}

}  // namespace qzt
