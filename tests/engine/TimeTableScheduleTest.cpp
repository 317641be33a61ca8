/*
 * Drives TimeTableSchedule by hand, with the time of each check passed in, so no test waits for a
 * real clock. A due row takes several steps: CheckTimeTables marks it and posts a request in the
 * mailbox, TakeRequest empties the mailbox, PerformDue switches the contacts and starts the
 * program, and RowRunEnded turns the running row into the previous one. The order matters, because
 * Cycle checks nothing while a request is still in the mailbox. The fixture makes table 0 valid
 * for every day, so a test mostly just adds its rows.
 */
#include "engine/TimeTableSchedule.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScopedTimeZone.h"
#include "engine/AreaTable.h"

namespace qzt {
namespace {

// Hundredths of a second since midnight: At(18, 0, 0) is 6480000. A full day is 8640000, which
// fits easily in int32_t.
constexpr int32_t At(int h, int m, int s) { return (h * 3600 + m * 60 + s) * 100; }
constexpr int16_t kTimed = 1;
constexpr int32_t kMinute = 6000;

// One flag stands for all contacts. It starts out inhibited so that a test can see the schedule
// clear it.
class FakeInhibits : public ContactInhibitFlags {
 public:
  bool ContactInhibited(int) const override { return inhibited; }
  void ClearContactInhibits() override { inhibited = false; }
  bool inhibited = true;
};

class TimeTableScheduleTest : public testing::Test {
 protected:
  TimeTableScheduleTest() : data_(std::make_unique<ShowData>()), schedule_(*data_, mailbox_) {
    // Every day of every year runs table 0.
    AnnualTimerEntry& e = data_->Annual.Entries[0];
    e.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
    e.LastDate = kEveryYearBit | PackDate(0, 12, 31);
    // 0x7F sets seven bits, one for each weekday. A later test clears this mask to get a day
    // without a table.
    e.DayMask = 0x7F;
    e.WeekMask = 0x1F;
    e.TimeTableNo = 0;
    schedule_.SetAreaNo(kDefaultAreaNo);
  }

  TimeTableEntry& Row(int i) { return data_->TimeTables.Tables[0].Entries[i]; }

  // Fills the next free row, so rows lie without gaps from 0 in the order of the calls. The
  // reference points into the fixed array in data_ and stays valid when more rows are added.
  // ClockSource 1 matters for rows with a program: with 0 the program would not be started.
  TimeTableEntry& AddRow(int16_t kind, int32_t time, int16_t program = -1) {
    TimeTableEntry& e = Row(rows_++);
    e.Kind = kind;
    e.Time = time;
    e.Program = program;
    e.ClockSource = 1;
    return e;
  }

  // 2024-06-21 is a Friday.
  static LocalDateTime Time(int h, int m, int s, int day = 21) {
    return MakeLocalDateTime(2024, 6, day, h, m, s);
  }

  void OpenAutomatic(LocalDateTime now) {
    // Opening after start-up leaves AutoRun on, so rows fire without a further call; opening with
    // FromMenu leaves it off.
    schedule_.ScreenOpened(ScheduleOpening::AfterStartUp, now, nullptr);
  }

  // One engine cycle: the engine skips the check while a request is pending.
  void Cycle(LocalDateTime now) {
    if (mailbox_.RunnerRequest.load() == RequestNone) schedule_.CheckTimeTables(now, running_);
  }

  // Reads and empties the mailbox in one step. Until this is done, further calls of Cycle do
  // nothing.
  int TakeRequest() { return mailbox_.RunnerRequest.exchange(RequestNone); }

  // The main tick's request 10; records the programs started.
  void PerformDue() {
    // Both callbacks only record. Of the contacts just the first is kept, which gives one number
    // for each row performed.
    schedule_.PerformDueRow([this](const uint8_t* c) { contacts_.push_back(c[0]); },
                            [this](const RowRunParameters& p) { started_.push_back(p); });
  }

  // The first member, so it is built before schedule_ and destroyed after it: the zone holds for
  // the schedule's whole life.
  ScopedTimeZone zone_{kJapanZone};  // the sun times below are Japanese times
  std::unique_ptr<ShowData> data_;
  EngineMailbox mailbox_;
  // Must stay below data_ and mailbox_: members are built in the order of declaration, and the
  // constructor is handed both.
  TimeTableSchedule schedule_;
  int rows_ = 0;
  bool running_ = false;
  std::vector<int> contacts_;
  std::vector<RowRunParameters> started_;
};

TEST_F(TimeTableScheduleTest, RowFiresWhenTheClockReachesItsSecond) {
  AddRow(kTimed, At(18, 0, 0), 0);
  OpenAutomatic(Time(17, 0, 0));
  Cycle(Time(17, 59, 59));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  EXPECT_EQ(PackedCopy(Row(0).State), RowWaiting);
  Cycle(Time(18, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  EXPECT_EQ(PackedCopy(Row(0).State), RowDue);
}

TEST_F(TimeTableScheduleTest, RowsDueTogetherFireOnePerCycleInRowOrder) {
  AddRow(kTimed, At(18, 0, 0), 3);
  AddRow(kTimed, At(18, 0, 0), 5);
  OpenAutomatic(Time(17, 0, 0));
  Cycle(Time(18, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  // Row 1 is due in the same second but is left waiting, since the mailbox holds a single request.
  EXPECT_EQ(PackedCopy(Row(1).State), RowWaiting);
  PerformDue();
  EXPECT_EQ(schedule_.RunningRow(), 0);

  // The clock has not moved. Row 1 is found because it is still RowWaiting, while row 0 has been
  // dealt with and is passed over.
  Cycle(Time(18, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 1);
  PerformDue();
  Cycle(Time(18, 0, 1));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[0].Program, 3);
  EXPECT_EQ(started_[1].Program, 5);
}

TEST_F(TimeTableScheduleTest, UnconditionalRowRunsOnceAndTheNewDayBeginsOnItsFourthCycle) {
  // This row has no time to wait for, so the first check with AutoRun on makes it due.
  AddRow(kEntryNoTime, 0, 1);
  AddRow(kTimed, At(10, 0, 0), 2);
  // Monday 2024-06-17, shortly before midnight.
  OpenAutomatic(Time(23, 59, 50, 17));
  Cycle(Time(23, 59, 50, 17));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  PerformDue();
  schedule_.RowRunEnded();
  EXPECT_EQ(schedule_.PreviousRow(), 0);
  // At 23:59:50 the 10:00 row has already passed; it is marked done without having run.
  EXPECT_EQ(PackedCopy(Row(1).State), RowDone);

  // A new weekday has to be seen by four checks in a row. These three change neither the row
  // states nor the previous row.
  for (int s = 0; s < 3; ++s) Cycle(Time(0, 0, s, 18));
  EXPECT_EQ(PackedCopy(Row(1).State), RowDone);  // still the old day
  EXPECT_EQ(schedule_.PreviousRow(), 0);
  Cycle(Time(0, 0, 3, 18));
  EXPECT_EQ(PackedCopy(Row(1).State), RowWaiting);
  EXPECT_EQ(PackedCopy(Row(0).State), RowDone);  // not repeated on the new day
  EXPECT_EQ(schedule_.PreviousRow(), -1);
  // Weekdays count from Sunday as 0, so 2 is Tuesday, the 18th.
  EXPECT_EQ(schedule_.LastWeekday(), 2);

  Cycle(Time(9, 59, 59, 18));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle(Time(10, 0, 0, 18));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 1);
}

TEST_F(TimeTableScheduleTest, ShortWeekdayFlickerDoesNotChangeTheDay) {
  AddRow(kTimed, At(10, 0, 0), 2);
  OpenAutomatic(Time(12, 0, 0, 17));
  for (int s = 0; s < 3; ++s) Cycle(Time(0, 0, s, 18));
  Cycle(Time(12, 0, 1, 17));  // the clock was set back: the count starts again
  // Six checks have now seen Tuesday, but the one on Monday in between broke the series, so it
  // never reached four.
  for (int s = 0; s < 3; ++s) Cycle(Time(0, 0, s, 18));
  // A change of day would have set this row back to RowWaiting.
  EXPECT_EQ(PackedCopy(Row(0).State), RowDone);
  EXPECT_EQ(schedule_.LastWeekday(), 1);
}

TEST_F(TimeTableScheduleTest, RunThatSpansTheDayChangeDoesNotBecomeThePreviousRow) {
  AddRow(kTimed, At(23, 0, 0), 1);
  AddRow(kTimed, At(1, 0, 0), 2);
  OpenAutomatic(Time(22, 0, 0, 17));
  Cycle(Time(23, 0, 0, 17));
  TakeRequest();
  PerformDue();
  // The checks are told that a program is running; the fourth one changes the day all the same.
  running_ = true;
  for (int s = 0; s < 4; ++s) Cycle(Time(0, 0, s, 18));
  running_ = false;
  schedule_.RowRunEnded();
  // RowRunEnded would normally make row 0 the previous row. It belongs to Monday's run, so after
  // the change of day it is dropped, and repeating the previous row cannot bring it back on
  // Tuesday.
  EXPECT_EQ(schedule_.PreviousRow(), -1);
  EXPECT_EQ(schedule_.RunningRow(), -1);

  // The next run of the new day is remembered as usual.
  Cycle(Time(1, 0, 0, 18));
  TakeRequest();
  PerformDue();
  schedule_.RowRunEnded();
  EXPECT_EQ(schedule_.PreviousRow(), 1);
}

TEST_F(TimeTableScheduleTest, WithoutAutoRunStatesFollowTheClockAndNothingFires) {
  AddRow(kTimed, At(10, 0, 0), 0);
  AddRow(kTimed, At(14, 0, 0), 0);
  AddRow(kEntryNoTime, 0, 0);
  schedule_.ScreenOpened(ScheduleOpening::FromMenu, Time(12, 0, 0), nullptr);
  EXPECT_FALSE(schedule_.AutoRun());
  Cycle(Time(12, 0, 0));
  EXPECT_EQ(PackedCopy(Row(0).State), RowDone);
  EXPECT_EQ(PackedCopy(Row(1).State), RowWaiting);
  // An unconditional row has no time that could pass, so it stays waiting however late it is.
  EXPECT_EQ(PackedCopy(Row(2).State), RowWaiting);
  Cycle(Time(15, 0, 0));
  EXPECT_EQ(PackedCopy(Row(1).State), RowDone);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);

  // F5: the unconditional row runs once the schedule starts.
  schedule_.StartAutoRun();
  // Rows 0 and 1 are already done, so a late start does not catch up on them; only row 2 is left
  // to run.
  Cycle(Time(15, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 2);
}

TEST_F(TimeTableScheduleTest, SunRowsRunAtTheSunsTimePlusTheirOffset) {
  // The offset is added to the sun's time of the day: 04:25 plus 5 minutes is 04:30 for this row,
  // and 19:00 less 10 minutes is 18:50 for the next.
  AddRow(kEntrySunrise, 5 * kMinute, 0);
  AddRow(kEntrySunset, -10 * kMinute, 1);
  OpenAutomatic(Time(4, 0, 0));
  EXPECT_EQ(schedule_.SunriseTime(), At(4, 25, 0));
  EXPECT_EQ(schedule_.SunsetTime(), At(19, 0, 0));
  Cycle(Time(4, 29, 59));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle(Time(4, 30, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  PerformDue();
  Cycle(Time(18, 49, 59));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle(Time(18, 50, 0));
  EXPECT_EQ(schedule_.DueRow(), 1);
}

TEST_F(TimeTableScheduleTest, SunTimesUseTheSelectedAreaOrKeepThePlaceInUse) {
  // A schedule of its own is needed because the fixture has already chosen an area for schedule_.
  TimeTableSchedule fresh(*data_, mailbox_);
  fresh.SunTimesFor(2024, 6, 21);
  EXPECT_DOUBLE_EQ(fresh.Longitude(), kInitialLongitude);
  EXPECT_DOUBLE_EQ(fresh.Latitude(), kInitialLatitude);
  fresh.SetAreaNo(148);
  fresh.SunTimesFor(2024, 6, 21);
  EXPECT_DOUBLE_EQ(fresh.Longitude(), -1.17);
  // The place has changed but the clock is still Japanese: 03:47 UT reads as 12:47.
  EXPECT_EQ(fresh.Sun().RiseHour, 12);
  fresh.SetAreaNo(kAreaCount);  // not in the table: the place stays
  fresh.SunTimesFor(2024, 6, 21);
  EXPECT_DOUBLE_EQ(fresh.Longitude(), -1.17);
}

TEST_F(TimeTableScheduleTest, SunTimesAreReadOnTheMachinesClock) {
  struct Case {
    const char* zone;
    int area, month;
    int32_t sunrise, sunset;
  };
  // On a UTC clock, Tokyo's rise of the 21st (04:25) falls at 19:25 on the 20th. The rise that
  // falls on the 21st is that of the 22nd, 04:26 in Japan, hence 19:26. Area 148 moves with summer
  // time: 03:47 UT reads as 04:47 in June, while December has no added hour.
  const Case cases[] = {
      {kJapanZone, kDefaultAreaNo, 6, At(4, 25, 0), At(19, 0, 0)},
      {"UTC0", kDefaultAreaNo, 6, At(19, 26, 0), At(10, 0, 0)},  // 9 h earlier: the rise is the next Japanese day's
      {"GMT0BST,M3.5.0/1,M10.5.0", 148, 6, At(4, 47, 0), At(21, 26, 0)},
      {"GMT0BST,M3.5.0/1,M10.5.0", 148, 12, At(8, 8, 0), At(15, 58, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " month " << c.month);
    // Takes the place of the fixture's Japanese zone for this case.
    ScopedTimeZone zone(c.zone);
    schedule_.SetAreaNo(c.area);
    schedule_.SunTimesFor(2024, c.month, 21);
    EXPECT_EQ(schedule_.SunriseTime(), c.sunrise);
    EXPECT_EQ(schedule_.SunsetTime(), c.sunset);
  }
}

TEST_F(TimeTableScheduleTest, NothingRunsWithoutATableForToday) {
  AddRow(kTimed, At(10, 0, 0), 0);
  // With no weekday set the entry matches no day, so TodayTable gives -1 and Today a null pointer
  // that callers must check.
  data_->Annual.Entries[0].DayMask = 0;
  OpenAutomatic(Time(9, 0, 0));
  Cycle(Time(10, 0, 0));
  EXPECT_EQ(schedule_.TodayTable(), -1);
  EXPECT_EQ(schedule_.Today(), nullptr);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  EXPECT_FALSE(schedule_.StartFromLastPassedRow());
  PerformDue();
  EXPECT_TRUE(started_.empty());
}

TEST_F(TimeTableScheduleTest, EntryNamingNoValidTableLeavesTheDayWithout) {
  AddRow(kTimed, At(10, 0, 0), 0);
  // One past the last table. The entry still matches the day, but its number must not be used as
  // an index.
  data_->Annual.Entries[0].TimeTableNo = kTimeTables;
  OpenAutomatic(Time(9, 0, 0));
  EXPECT_EQ(schedule_.TodayTable(), -1);
}

TEST_F(TimeTableScheduleTest, NothingIsPostedWhileTheTimerIsNotAccepted) {
  AddRow(kTimed, At(10, 0, 0), 0);
  OpenAutomatic(Time(9, 0, 0));
  // This has to come after OpenAutomatic, because opening the screen sets the flag.
  mailbox_.AcceptTimer = false;
  Cycle(Time(10, 0, 0));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  mailbox_.AcceptTimer = true;
  // The row was held back, not lost: it stayed waiting and is posted by the first check after the
  // timer is accepted again.
  Cycle(Time(10, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
}

TEST_F(TimeTableScheduleTest, RowsAfterTheFirstEmptyRowNeverRun) {
  AddRow(kTimed, At(10, 0, 0), 0);
  // A stale row behind the end of the table, still marked waiting.
  Row(2).Kind = kTimed;
  Row(2).Time = At(9, 0, 0);
  Row(2).State = RowWaiting;
  OpenAutomatic(Time(9, 30, 0));
  Cycle(Time(9, 30, 0));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  // Row 1 was never filled and ends the table. At 09:30 a row for 09:00 would count as passed;
  // that row 2 still reads RowWaiting shows that the check stopped before it.
  EXPECT_EQ(PackedCopy(Row(2).State), RowWaiting);
}

TEST_F(TimeTableScheduleTest, PerformingRows) {
  TimeTableEntry& contactsOnly = AddRow(kTimed, At(10, 0, 0));
  contactsOnly.Contacts[0] = 1;
  // All three rows share one second, so each takes its own round of Cycle, TakeRequest and
  // PerformDue, in row order.
  TimeTableEntry& program = AddRow(kTimed, At(10, 0, 0), 6);
  program.Contacts[0] = 4;
  program.ClockSource = 2;
  program.TopLine = 3;
  program.EndLine = 9;
  program.RunMode = 2;
  TimeTableEntry& noClock = AddRow(kTimed, At(10, 0, 0), 1);
  noClock.ClockSource = 0;
  OpenAutomatic(Time(9, 0, 0));

  Cycle(Time(10, 0, 0));
  TakeRequest();
  PerformDue();
  EXPECT_EQ(PackedCopy(Row(0).State), RowDone);
  EXPECT_EQ(schedule_.DueRow(), -1);
  // A row without a program has nothing to wait for: it goes straight to done and becomes the
  // previous row, without RowRunEnded.
  EXPECT_EQ(schedule_.RunningRow(), -1);
  EXPECT_EQ(schedule_.PreviousRow(), 0);
  EXPECT_TRUE(started_.empty());

  Cycle(Time(10, 0, 0));
  TakeRequest();
  PerformDue();
  EXPECT_EQ(schedule_.RunningRow(), 1);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].Program, 6);
  EXPECT_EQ(started_[0].ClockSource, 2);
  EXPECT_EQ(started_[0].TopLine, 3);
  EXPECT_EQ(started_[0].EndLine, 9);
  EXPECT_EQ(started_[0].RunMode, 2);

  // A program without a clock to run on only switches the contacts.
  Cycle(Time(10, 0, 0));
  TakeRequest();
  PerformDue();
  EXPECT_EQ(started_.size(), 1u);
  // Row 1 was still the running row, as its end was never reported. Performing row 2 replaces it
  // even though row 2 starts nothing.
  EXPECT_EQ(schedule_.RunningRow(), -1);
  EXPECT_EQ(schedule_.PreviousRow(), 2);
  // The final 0 comes from the row without contacts set: the contact callback is called for it
  // too.
  EXPECT_EQ(contacts_, (std::vector<int>{1, 4, 0}));

  // No row due: nothing to perform.
  PerformDue();
  EXPECT_EQ(contacts_.size(), 3u);
}

TEST_F(TimeTableScheduleTest, PreviousRowRunsAgainOnRequest) {
  AddRow(kTimed, At(10, 0, 0), 4);
  OpenAutomatic(Time(9, 0, 0));
  // No row has finished yet, so there is nothing to repeat and nothing is posted.
  EXPECT_FALSE(schedule_.RepeatPreviousRow());
  Cycle(Time(10, 0, 0));
  TakeRequest();
  PerformDue();
  schedule_.RowRunEnded();
  // Posts the request itself when the mailbox is empty; no Cycle is needed in between.
  ASSERT_TRUE(schedule_.RepeatPreviousRow());
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  PerformDue();
  EXPECT_EQ(started_.size(), 2u);
}

// Another poster's request may be waiting in the mailbox (the main thread can post between
// the engine's check and the schedule's). It is never replaced: a due row stays waiting, a row
// the operator asked for stays asked for, and each is posted by the first cycle that finds
// the mailbox empty.
TEST_F(TimeTableScheduleTest, RowsWaitForAnEmptyMailboxWithoutReplacingItsRequest) {
  AddRow(kTimed, At(10, 0, 0), 4);
  AddRow(kTimed, At(12, 0, 0), 5);
  OpenAutomatic(Time(9, 0, 0));
  mailbox_.RunnerRequest = RequestContactEvent;
  // Called directly, because Cycle would skip the check with a full mailbox and the case would not
  // be reached.
  schedule_.CheckTimeTables(Time(10, 0, 0), false);
  EXPECT_EQ(TakeRequest(), RequestContactEvent);
  EXPECT_EQ(PackedCopy(Row(0).State), RowWaiting);
  EXPECT_EQ(schedule_.DueRow(), -1);
  Cycle(Time(10, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  PerformDue();
  schedule_.RowRunEnded();

  // F5 (run the previous row again) while row 1 waits to be performed.
  Cycle(Time(12, 0, 0));
  ASSERT_EQ(schedule_.DueRow(), 1);
  // True means that the repeat is accepted, not that it is posted. The mailbox still holds the
  // request for row 1, so row 0 is kept aside and DueRow must go on naming row 1; otherwise
  // PerformDue would run the wrong row.
  ASSERT_TRUE(schedule_.RepeatPreviousRow());
  EXPECT_EQ(schedule_.DueRow(), 1);
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  PerformDue();
  // The mailbox is empty again, so this check posts the repeat, although row 0 is long done and
  // its time has passed.
  Cycle(Time(12, 0, 1));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);
  PerformDue();
  ASSERT_EQ(started_.size(), 3u);
  EXPECT_EQ(started_[1].Program, 5);
  EXPECT_EQ(started_[2].Program, 4);
  // The wish is used up once posted, so row 0 does not run a third time.
  Cycle(Time(12, 0, 2));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
}

TEST_F(TimeTableScheduleTest, StartFromTheLastPassedRowWaitsForAnEmptyMailbox) {
  AddRow(kTimed, At(10, 0, 0), 0);
  schedule_.ScreenOpened(ScheduleOpening::FromMenu, Time(15, 0, 0), nullptr);
  mailbox_.RunnerRequest = RequestRunFinished;
  // Also accepted with a full mailbox; the row becomes due only when a later check can post it.
  ASSERT_TRUE(schedule_.StartFromLastPassedRow());
  EXPECT_EQ(TakeRequest(), RequestRunFinished);
  EXPECT_EQ(schedule_.DueRow(), -1);
  Cycle(Time(15, 0, 0));
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 0);

  // Closing the screen drops a row that is still waiting to be posted.
  mailbox_.RunnerRequest = RequestRunFinished;
  ASSERT_TRUE(schedule_.StartFromLastPassedRow());
  schedule_.ScreenClosed();
  TakeRequest();
  Cycle(Time(15, 0, 1));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
}

TEST(LastPassedRowTest, LatestDoneRowWins) {
  struct RowSpec {
    int16_t kind;
    int32_t time;
    int16_t state;
  };
  struct Case {
    const char* what;
    std::vector<RowSpec> rows;
    int32_t sunrise, sunset;
    int expected;
  };
  const int32_t sunset = At(19, 0, 0);
  // In the first case the sunset row stands for 19:00 less 10 minutes, 18:50, and so beats 18:45,
  // while 20:00 is still waiting and does not count. With equal times a later row does not replace
  // an earlier one. Without a sunrise the row's time is -1, which is before any time of day.
  const Case cases[] = {
      {"sunset row by sun time plus offset",
       {{kTimed, At(8, 0, 0), RowDone}, {kEntrySunset, -10 * kMinute, RowDone},
        {kTimed, At(18, 45, 0), RowDone}, {kTimed, At(20, 0, 0), RowWaiting}},
       At(4, 25, 0), sunset, 1},
      {"equal times: the lowest row",
       {{kTimed, At(7, 0, 0), RowDone}, {kTimed, At(12, 0, 0), RowDone},
        {kTimed, At(12, 0, 0), RowDone}},
       At(4, 25, 0), sunset, 1},
      {"sun row on a day without sunrise comes first",
       {{kEntrySunrise, 0, RowDone}, {kTimed, At(1, 0, 0), RowDone}}, -1, -1, 1},
      {"unconditional row at its stored time",
       {{kEntryNoTime, 0, RowDone}, {kTimed, At(0, 0, 1), RowDone}}, -1, -1, 1},
      {"nothing done", {{kTimed, At(7, 0, 0), RowWaiting}}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimeTable table{};
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      table.Entries[i].Kind = c.rows[i].kind;
      table.Entries[i].Time = c.rows[i].time;
      table.Entries[i].State = c.rows[i].state;
    }
    EXPECT_EQ(LastPassedRow(table, c.sunrise, c.sunset), c.expected);
  }
}

TEST_F(TimeTableScheduleTest, StartFromTheLastPassedRow) {
  AddRow(kTimed, At(10, 0, 0), 0);
  AddRow(kTimed, At(14, 0, 0), 1);
  AddRow(kEntryNoTime, 0, 2);
  AddRow(kTimed, At(18, 0, 0), 3);
  schedule_.ScreenOpened(ScheduleOpening::FromMenu, Time(15, 0, 0), nullptr);
  Cycle(Time(15, 0, 0));
  // Of the rows for 10:00 and 14:00 the later one is chosen; 18:00 has not passed yet. The call
  // also switches AutoRun on, which opening from the menu had left off.
  ASSERT_TRUE(schedule_.StartFromLastPassedRow());
  EXPECT_TRUE(schedule_.AutoRun());
  EXPECT_EQ(PackedCopy(Row(2).State), RowDone);  // the unconditional row does not run any more
  EXPECT_EQ(TakeRequest(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule_.DueRow(), 1);
  PerformDue();
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].Program, 1);
  Cycle(Time(15, 0, 1));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
}

TEST_F(TimeTableScheduleTest, OpeningAndClosingTheScreen) {
  AddRow(kTimed, At(10, 0, 0), 0);
  FakeInhibits inhibits;
  schedule_.ScreenOpened(ScheduleOpening::FromMenu, Time(9, 0, 0), &inhibits);
  EXPECT_FALSE(schedule_.AutoRun());
  EXPECT_TRUE(mailbox_.AcceptTimer.load());
  EXPECT_TRUE(mailbox_.AcceptInputs.load());
  EXPECT_FALSE(inhibits.inhibited);
  EXPECT_EQ(schedule_.TodayTable(), 0);
  EXPECT_EQ(schedule_.LastWeekday(), 5);
  schedule_.ScreenClosed();
  EXPECT_FALSE(mailbox_.AcceptTimer.load());
  EXPECT_FALSE(mailbox_.AcceptInputs.load());

  // This kind of opening switches AutoRun on by itself, and it works without an inhibit object.
  schedule_.ScreenOpened(ScheduleOpening::AfterAnnualRun, Time(9, 0, 0), nullptr);
  EXPECT_TRUE(schedule_.AutoRun());
  schedule_.StopAutoRun();
  EXPECT_FALSE(schedule_.AutoRun());
}

TEST_F(TimeTableScheduleTest, OpeningFromTheMenuOnAnotherDayEvaluatesThatDay) {
  struct Case {
    LocalDateTime now;
    int32_t sunrise;
  };
  // The order of the cases matters, since each opening starts from what the one before left
  // behind. 21 December and 22 June are both Saturdays: a schedule that noticed a new day only by
  // its weekday would keep 06:47 where 04:26 is due.
  const Case cases[] = {
      {MakeLocalDateTime(2024, 6, 21, 9, 0, 0), At(4, 25, 0)},    // Friday
      {MakeLocalDateTime(2024, 12, 21, 9, 0, 0), At(6, 47, 0)},   // Saturday
      {MakeLocalDateTime(2024, 6, 22, 11, 0, 0), At(4, 26, 0)},   // Saturday again
      {MakeLocalDateTime(2024, 12, 27, 11, 0, 0), At(6, 49, 0)},  // Friday of another week
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now.Month << "-" << c.now.Day);
    schedule_.ScreenOpened(ScheduleOpening::FromMenu, c.now, nullptr);
    EXPECT_EQ(schedule_.LastWeekday(), c.now.Weekday);
    EXPECT_EQ(schedule_.SunriseTime(), c.sunrise);
    schedule_.ScreenClosed();
  }
}

TEST_F(TimeTableScheduleTest, RowsShownOnTheRunScreen) {
  AddRow(kEntryStartUp, 0, 0);
  AddRow(kTimed, At(8, 0, 0), 0);
  AddRow(kTimed, At(20, 0, 0), 0);
  AddRow(kTimed, At(9, 0, 0), 0);
  schedule_.ScreenOpened(ScheduleOpening::FromMenu, Time(12, 0, 0), nullptr);
  // Without AutoRun, passed rows are shown as well as waiting ones. Hidden are the start-up row
  // and index 4, the first one behind the four rows added.
  EXPECT_FALSE(schedule_.ShowsRow(0));
  EXPECT_TRUE(schedule_.ShowsRow(1));
  EXPECT_TRUE(schedule_.ShowsRow(2));
  EXPECT_FALSE(schedule_.ShowsRow(4));

  // With AutoRun: the waiting rows and the previous row (here the last passed one, 09:00).
  ASSERT_TRUE(schedule_.StartFromLastPassedRow());
  TakeRequest();
  PerformDue();
  schedule_.RowRunEnded();
  // Time decides, not position: row 3 at 09:00 passed later than row 1 at 08:00.
  EXPECT_EQ(schedule_.PreviousRow(), 3);
  EXPECT_TRUE(schedule_.ShowsRow(3));
  EXPECT_TRUE(schedule_.ShowsRow(2));
  EXPECT_FALSE(schedule_.ShowsRow(1));
  EXPECT_FALSE(schedule_.ShowsRow(0));
}

TEST_F(TimeTableScheduleTest, StartUpRowRunsOnTheInternalClock) {
  AddRow(kTimed, At(9, 0, 0), 1);
  TimeTableEntry& startUp = AddRow(kEntryStartUp, 0, 2);
  // Set to 3 on purpose: the run below must still start with clock source 1, while lines and run
  // mode are taken over unchanged.
  startUp.ClockSource = 3;
  startUp.TopLine = 1;
  startUp.EndLine = 3;
  startUp.RunMode = 1;
  startUp.Contacts[0] = 2;
  // Acts at once, without the mailbox or PerformDue, and returns true only when a program was
  // started.
  ASSERT_TRUE(schedule_.PerformStartUpRow(
      Time(10, 0, 0), [this](const uint8_t* c) { contacts_.push_back(c[0]); },
      [this](const RowRunParameters& p) { started_.push_back(p); }));
  EXPECT_EQ(PackedCopy(Row(1).State), RowDone);
  EXPECT_EQ(schedule_.RunningRow(), 1);
  EXPECT_EQ(contacts_, std::vector<int>{2});
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].Program, 2);
  EXPECT_EQ(started_[0].ClockSource, 1);
  EXPECT_EQ(started_[0].TopLine, 1);
  EXPECT_EQ(started_[0].EndLine, 3);
  EXPECT_EQ(started_[0].RunMode, 1);

  // Without a program the row only switches contacts and becomes the previous row.
  startUp.Program = -1;
  // The row still has a contact set, so both callbacks may be null even when there is something to
  // switch.
  EXPECT_FALSE(schedule_.PerformStartUpRow(Time(10, 0, 0), nullptr, nullptr));
  EXPECT_EQ(schedule_.PreviousRow(), 1);
  // The running row of the first call is cleared, not kept.
  EXPECT_EQ(schedule_.RunningRow(), -1);
}

TEST_F(TimeTableScheduleTest, NoStartUpRowStartsNothing) {
  AddRow(kTimed, At(9, 0, 0), 1);
  // The 09:00 row has passed by now, but only a row of the start-up kind is performed here.
  EXPECT_FALSE(schedule_.PerformStartUpRow(Time(10, 0, 0), nullptr, nullptr));
  EXPECT_EQ(schedule_.RunningRow(), -1);
}

}  // namespace
}  // namespace qzt
