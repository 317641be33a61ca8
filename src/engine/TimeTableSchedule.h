#pragma once
// The schedule of today's time table: which table applies (annual timer), the state of each
// row, the per-cycle check that posts a due row to the main thread (request 10), and the
// main thread's half that performs it.
//
// Rows go from waiting (1) to due (2, posted by the check) to done (4, performed); a new
// day sets the states again from the clock. While AutoRun is off the schedule only shows
// the states; the time-table run screen switches it on.
//
// The check runs in the engine cycle, the rest on the main thread: every member expects the
// engine mutex held. The one hand-over between them is request 10 with DueRow.
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/Calendar.h"
#include "engine/ContactScan.h"
#include "engine/Requests.h"
#include "engine/SunTimes.h"
#include "showdata/ShowData.h"

namespace qzt {

enum RowState : int16_t {
  RowInactive = 0,  // start-up rows: run only by the auto start
  RowWaiting = 1,
  RowDue = 2,
  RowDone = 4,
};

// How the time-table run screen was opened.
enum class ScheduleOpening {
  FromMenu = 0,        // shows the schedule; AutoRun off
  AfterStartUp = 2,    // the start-up program ended (request 11)
  AfterAnnualRun = 3,  // a row's run ended in annual mode (request 19)
};

// What a row hands to the cue runner.
struct RowRunParameters {
  int Program = -1;
  int ClockSource = 0;
  int TopLine = 0;
  int EndLine = 0;
  int RunMode = 0;
};

// The time of a row on today's clock in centiseconds: sunrise and sunset rows at the sun's
// time plus their offset, other timed rows at their time of day. False for start-up and
// unconditional rows, and for sun rows on a day without that sun event (-1).
bool RowTimeOfDay(const TimeTableEntry& row, int32_t sunrise, int32_t sunset, int64_t& time);

// The done row with the latest time (a start from the last passed entry): sun rows at the
// sun's time plus offset, unconditional rows at their stored time, sun rows of a day without
// that sun event before every other. On equal times the lowest row; -1 when no row is done.
int LastPassedRow(const TimeTable& table, int32_t sunrise, int32_t sunset);

class TimeTableSchedule {
 public:
  // Receives the eight contact output actions of a row.
  using ContactsAction = std::function<void(const uint8_t* contacts)>;
  using RunStarter = std::function<void(const RowRunParameters&)>;

  TimeTableSchedule(ShowData& data, EngineMailbox& mailbox);

  // --- sunrise and sunset ---
  // The AreaNo setting; any thread. Used by the next SunTimesFor.
  void SetAreaNo(int areaNo) { areaNo_.store(areaNo, std::memory_order_relaxed); }
  // Copies the selected area's place (an AreaNo outside the table keeps the place in use)
  // and computes the sun times of the date in the machine's local time zone.
  void SunTimesFor(int year, int month, int day);
  const SunTimes& Sun() const { return sun_; }
  int32_t SunriseTime() const { return sunrise_; }  // centiseconds of the day, -1 = none
  int32_t SunsetTime() const { return sunset_; }
  double Longitude() const { return longitude_; }
  double Latitude() const { return latitude_; }

  // --- row states ---
  // Finds today's table and sets the state of each of its rows from the clock. With
  // `start` the unconditional rows wait to run; without they count as done.
  void ComputeRowStates(bool start, const LocalDateTime& now);

  // --- the engine cycle (skipped by the engine while a request is pending) ---
  void CheckTimeTables(const LocalDateTime& now, bool programRunning);

  // --- the time-table run screen (main thread) ---
  void ScreenOpened(ScheduleOpening kind, const LocalDateTime& now, ContactInhibitFlags* inhibits);
  void ScreenClosed();
  // F5 without AutoRun.
  void StartAutoRun() { autoRun_ = true; }
  // F6: start with the last passed entry. False when there is no table for today.
  bool StartFromLastPassedRow();
  // F5 with AutoRun: run the previous entry again. False when there is none.
  bool RepeatPreviousRow();
  // F12 confirmed while AutoRun is on (the screen closes next).
  void StopAutoRun() {
    autoRun_ = false;
    requestedRow_ = -1;
  }
  // Whether the run screen lists this row of today's table.
  bool ShowsRow(int row) const;

  // --- the editors (main thread, in the same lock as the change) ---
  // The annual timer or a time table was changed: today's table and its row states are
  // taken again from the clock, so a row moved to a time already passed is done rather
  // than fired late. A posted row is withdrawn (it may have moved); row numbers that no
  // longer exist are forgotten.
  void TablesEdited(const LocalDateTime& now);

  // --- request 10 (main thread, when the time-table run screen is the active window) ---
  // Marks the due row done, performs its contacts and, for a program on clock source 1..3,
  // hands its run parameters to `startRun` (which opens the run screen, run kind 3).
  // False when no row is due.
  bool PerformDueRow(const ContactsAction& performContacts, const RunStarter& startRun);
  // The run of the running row has ended (request 9 or 19): it becomes the previous row,
  // unless the day changed during the run.
  void RowRunEnded();

  // --- the auto start after start-up ---
  // Sets the row states, then performs today's start-up row: its contacts and, with a
  // program, its run parameters (clock source 1) to `startRun` (run kind 1). True when a
  // program was started; otherwise the time-table run screen opens next.
  bool PerformStartUpRow(const LocalDateTime& now, const ContactsAction& performContacts,
                         const RunStarter& startRun);

  // --- state ---
  int TodayTable() const { return todayTable_; }
  // Today's table, or nullptr.
  const TimeTable* Today() const;
  bool AutoRun() const { return autoRun_; }
  int DueRow() const { return dueRow_; }
  int RunningRow() const { return runningRow_; }
  int PreviousRow() const { return previousRow_; }
  int LastWeekday() const { return lastWeekday_; }

 private:
  TimeTable* TodayMutable();
  int RowCount() const;
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  // Request 10 for `row`, when the mailbox is empty; false leaves DueRow as it was.
  bool PostRow(int row);
  // A row the operator asked for (F5, F6): posted now, or by the next cycle that finds the
  // mailbox empty.
  void RequestRow(int row);
  void NewDay(const LocalDateTime& now, bool programRunning);

  ShowData& data_;
  EngineMailbox& mailbox_;
  std::atomic<int> areaNo_{-1};
  double longitude_;
  double latitude_;
  SunTimes sun_;
  int32_t sunrise_ = -1;
  int32_t sunset_ = -1;

  int32_t todayTable_ = -1;
  bool autoRun_ = false;
  int32_t dueRow_ = -1;
  int32_t runningRow_ = -1;
  int32_t previousRow_ = -1;
  int32_t requestedRow_ = -1;  // waits for the mailbox (RequestRow)
  int lastWeekday_ = -1;
  int32_t evaluatedDate_ = -1;  // PackedDate of the sun times and row states, -1 = none
  int dayChangeCycles_ = 0;
  bool dayChangedDuringRun_ = false;
};

}  // namespace qzt
