/*
 * Drives the run screen of the annual timer's schedule through keys, ticks and the event router,
 * and checks the text it draws, the mailbox flags and the schedule's state. The fixture's
 * constructor makes table 1 valid on every day; each test adds its rows, opens the screen in one
 * of its opening modes and reads back screen cells. Rows must be added before opening, since the
 * first drawing already lists them. Results depend on the fixture's fixed clock, which decides
 * which rows have passed. Engine state is touched under the engine lock.
 */
#include "screens/TimeTableRunScreen.h"

#include <gtest/gtest.h>

#include <functional>

#include "RunScreenFixture.h"
#include "ScopedTimeZone.h"
#include "screens/RunScreen.h"
#include "ui/EventRouter.h"

namespace qzt {
namespace {

// Row times count hundredths of a second from midnight: At(8, 0, 0) is 28800 * 100 = 2880000. The
// latest time of a day, 8639900, fits an int32_t easily.
constexpr int32_t At(int h, int m, int s) { return (h * 3600 + m * 60 + s) * 100; }
constexpr int16_t kTimed = 1;

class TimeTableRunScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  TimeTableRunScreenTest() {
    // Every day runs table 1; the fixture's clock stands at Friday 2024-06-21 13:05:09.
    AnnualTimerEntry& e = data->Annual.Entries[0];
    // The year part is 0 because the every-year bit makes it irrelevant; with all seven weekday
    // bits and all five week bits set, no date falls outside the entry.
    e.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
    e.LastDate = kEveryYearBit | PackDate(0, 12, 31);
    e.DayMask = 0x7F;
    e.WeekMask = 0x1F;
    e.TimeTableNo = 0;
    schedule.SetAreaNo(kDefaultAreaNo);
    MakeProgram(0, {10, 20, 30});
  }

  // Fills the next row of table index 0, in call order and not sorted by time. TopLine 0 to
  // EndLine 2 spans the three cues the constructor gives program 0. The returned reference lets a
  // test change the row further.
  TimeTableEntry& AddRow(int16_t kind, int32_t time, int16_t program = 0) {
    TimeTableEntry& e = data->TimeTables.Tables[0].Entries[rows_++];
    e.Kind = kind;
    e.Time = time;
    e.Program = program;
    e.ClockSource = ClockInternal;
    e.TopLine = 0;
    e.EndLine = 2;
    return e;
  }

  int Open(ScheduleOpening kind) { return screens.OpenTimeTableRunScreen(&mainWindow, kind); }
  // Eight cells are just the hh:mm:ss of a row, so a blank row reads as eight spaces.
  std::string EntryRow(int i) { return Text(ttlayout::EntryX, ttlayout::FirstEntryRow + i, 8); }

  ScopedTimeZone zone_{kJapanZone};  // the sun times shown are Japanese times
  // Index of the next free row; gtest builds a new fixture for each test, so it starts at 0 every
  // time.
  int rows_ = 0;
};

TEST_F(TimeTableRunScreenTest, FromTheMenuListsTodaysRowsAndWaits) {
  AddRow(kTimed, At(8, 0, 0));
  AddRow(kTimed, At(12, 30, 0), -1);
  AddRow(kTimed, At(18, 0, 0));
  ASSERT_EQ(Open(ScheduleOpening::FromMenu), 1);
  // A second opening while the screen is up is refused with 0.
  EXPECT_EQ(Open(ScheduleOpening::FromMenu), 0);

  EXPECT_EQ(Text(1, 0, 23), " 年間タイマーによる実行");
  EXPECT_EQ(Text(2, ttlayout::ClockRow, 13), "13:05:09 (金)");
  EXPECT_EQ(Text(20, ttlayout::ClockRow, 6), "準備中");
  EXPECT_EQ(Text(30, ttlayout::ClockRow, 10), "日出:04:25");
  EXPECT_EQ(Text(42, ttlayout::ClockRow, 10), "日没:19:00");
  EXPECT_EQ(Text(2, ttlayout::HeadingRow, 30), "    本日の待機中プログラム    ");
  EXPECT_EQ(Text(34, ttlayout::HeadingRow, 7), "No.:  1");
  EXPECT_EQ(Text(44, ttlayout::HeadingRow, 9), "total:  3");
  EXPECT_EQ(Text(ttlayout::EntryX, ttlayout::ColumnRow2, 9), "  時刻   ");
  // Without AutoRun waiting and passed rows are listed alike.
  EXPECT_EQ(EntryRow(0), "08:00:00");
  // Program -1 stands for no program, so the row keeps its place with underscores instead of cue
  // data.
  EXPECT_EQ(Text(ttlayout::EntryX + 8, ttlayout::FirstEntryRow + 1, 34),
            "   _ ______ ______ ______ ______  ");
  EXPECT_EQ(EntryRow(2), "18:00:00");
  EXPECT_EQ(screen.FuncKeyText(), "$$$$ 開始|前開始|$$$ 暗転|ヘルプ| 停止");
  EXPECT_TRUE(mailbox.AcceptTimer);
  EXPECT_TRUE(mailbox.AcceptInputs);

  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kTimeTableRunHelp});
  EXPECT_EQ(Press(vk::F12), handler::Closed);  // no AutoRun: no question
  EXPECT_TRUE(services.dialogs.Log().empty());
  EXPECT_FALSE(mailbox.AcceptTimer);
  EXPECT_FALSE(mailbox.AcceptInputs);
  EXPECT_EQ(screens.TimeTableRunWindow(), nullptr);
}

// At 13:05:09 the rows of 8:00, 12:30 and 10:00 have passed. The latest by time is 12:30 at index
// 1; picking the last one in table order would wrongly give index 2.
TEST_F(TimeTableRunScreenTest, F6StartsWithTheLastPassedEntry) {
  AddRow(kTimed, At(8, 0, 0));
  AddRow(kTimed, At(12, 30, 0));
  AddRow(kTimed, At(10, 0, 0));
  AddRow(kTimed, At(18, 0, 0));
  Open(ScheduleOpening::FromMenu);
  Press(vk::F6);
  EXPECT_EQ(schedule.DueRow(), 1);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestTimeTableRowDue);
  EXPECT_EQ(Text(20, ttlayout::ClockRow, 6), "実行中");
  EXPECT_EQ(screen.FuncKeyText(), "$$$$前実行|$$$$ 暗転|ヘルプ| 停止");
}

TEST_F(TimeTableRunScreenTest, AutomaticOpeningListsOnlyWaitingRowsAndClearsInhibits) {
  AddRow(kTimed, At(8, 0, 0));
  AddRow(kTimed, At(18, 0, 0));
  // A contact enable cue switches input 1 off.
  CueLine& enable = data->Cues.Lines[1][0];
  enable.Type = CueTypeContactEnable;
  // The cue numbers inputs from 1, while ContactInhibited counts from 0, so Param 1 is input 0
  // below.
  enable.Param[0] = 1;
  engine.WithLock([&](Composition&) { cueActions.FireCue(1, 0); });
  ASSERT_TRUE(engine.WithLock([&](Composition&) { return cueActions.ContactInhibited(0); }));

  Open(ScheduleOpening::AfterStartUp);
  EXPECT_FALSE(engine.WithLock([&](Composition&) { return cueActions.ContactInhibited(0); }));
  EXPECT_EQ(Text(20, ttlayout::ClockRow, 6), "実行中");
  // 8:00 has passed and is left out, so 18:00 moves up to the first line and the second is blank.
  EXPECT_EQ(EntryRow(0), "18:00:00");
  EXPECT_EQ(EntryRow(1), "        ");

  // Stopping AutoRun is asked first.
  services.dialogs.AnswerNo();
  // A No keeps both the window and AutoRun; the Yes to F12 below ends both. Each key asks once,
  // hence two log entries.
  EXPECT_EQ(Press(vk::Escape), handler::None);
  EXPECT_TRUE(schedule.AutoRun());
  services.dialogs.AnswerYes();
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  EXPECT_FALSE(schedule.AutoRun());
  ASSERT_EQ(services.dialogs.Log().size(), 2u);
  EXPECT_EQ(services.dialogs.Log()[0].text, kStopQuestion);
}

TEST_F(TimeTableRunScreenTest, NoTableForTodayShowsDashes) {
  // The 18:00 row stays in the table, but with no entry valid today the table is not chosen, so
  // the total is 0.
  data->Annual.Entries[0].DayMask = 0;  // no weekday matches
  AddRow(kTimed, At(18, 0, 0));
  Open(ScheduleOpening::FromMenu);
  EXPECT_EQ(Text(34, ttlayout::HeadingRow, 7), "No.: --");
  EXPECT_EQ(Text(44, ttlayout::HeadingRow, 9), "total:  0");
  EXPECT_EQ(EntryRow(0), "        ");
  Press(vk::F6);  // nothing to start from
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);
}

TEST_F(TimeTableRunScreenTest, RefreshFollowsTheClockAndRowStates) {
  AddRow(kTimed, At(13, 5, 30));
  AddRow(kTimed, At(18, 0, 0));
  Open(ScheduleOpening::AfterAnnualRun);
  EXPECT_EQ(EntryRow(0), "13:05:30");
  // The clock row is drawn from `now`, while the check below is given its time as an argument;
  // both must say 13:05:30 for screen and schedule to agree.
  now.Second = 30;
  // The engine's check posts row 1 and the core performs it.
  engine.WithLock([&](Composition&) {
    schedule.CheckTimeTables(MakeLocalDateTime(2024, 6, 21, 13, 5, 30), false);
    schedule.PerformDueRow([](const uint8_t*) {}, [](const RowRunParameters&) {});
  });
  Refresh();
  EXPECT_EQ(Text(2, ttlayout::ClockRow, 8), "13:05:30");
  // The row being run has left the list, and it returns only after RowRunEnded.
  EXPECT_EQ(EntryRow(0), "18:00:00");
  Press(vk::F5);  // the previous row only becomes one when its run ends
  engine.WithLock([&](Composition&) { schedule.RowRunEnded(); });
  Refresh();
  EXPECT_EQ(EntryRow(0), "13:05:30");  // listed again as the previous row, for F5
  EXPECT_EQ(screen.Cell(ttlayout::EntryX, ttlayout::FirstEntryRow).fg,
            screen.ColorOf(color::WinNgFg));
  EXPECT_EQ(EntryRow(1), "18:00:00");
}

TEST_F(TimeTableRunScreenTest, ClosingARowsRunShowsTheScheduleAgain) {
  AddRow(kTimed, At(18, 0, 0));
  Open(ScheduleOpening::AfterStartUp);
  // A row's run opens over the schedule, as the core does for request 10.
  engine.WithLock([&](Composition&) { runner.State().Program = 0; return 0; });
  ASSERT_EQ(screens.OpenRunScreen(screens.TimeTableRunWindow(), ClockTrigger, RunKindTimeTable), 1);
  // The run screen lies over the schedule: its title and its next-cue row.
  EXPECT_EQ(Text(1, 0, 13), " トリガー実行");
  EXPECT_EQ(Text(ttlayout::EntryX, ttlayout::FirstEntryRow, 8), "  次ｷｭｰ ");

  RouterHooks hooks;
  // A real router is used because closing the upper window must also reactivate the one below,
  // which then redraws its rows and key bar; a bare Press would not do that.
  EventRouter router(windows, hooks);
  services.dialogs.AnswerYes();
  router.KeyDown(vk::F12, shift::None);
  EXPECT_EQ(windows.Active(), screens.TimeTableRunWindow());
  EXPECT_EQ(EntryRow(0), "18:00:00");
  EXPECT_EQ(screen.FuncKeyText(), "$$$$前実行|$$$$ 暗転|ヘルプ| 停止");
}

TEST_F(TimeTableRunScreenTest, KeysAndTheWheelScrollTheRowsBeyondTheWindow) {
  // Nine rows more than fit, so the first visible row can range from 0 to 9. The total of 30
  // checked at the end means a window of 21 rows.
  constexpr int kRows = ttlayout::EntryRows + 9;
  for (int i = 0; i < kRows; ++i) AddRow(kTimed, At(14, i, 0));
  Open(ScheduleOpening::FromMenu);
  RouterHooks hooks;
  EventRouter router(windows, hooks);
  struct Step {
    std::function<void()> act;
    const char* first;  // the first and last rows of the window after the step
    const char* last;
  };
  // The steps build on each other, each starting where the last one left the list. Paging is cut
  // off at the ends: Prior from 14:09 goes back 9 rows to 14:00, not a full page.
  const Step steps[] = {
      {[] {}, "14:00:00", "14:20:00"},
      {[&] { Press(vk::Down); }, "14:01:00", "14:21:00"},
      {[&] { router.Wheel(true, shift::None); }, "14:02:00", "14:22:00"},
      {[&] { router.Wheel(false, shift::None); }, "14:01:00", "14:21:00"},
      {[&] { Press(vk::End); }, "14:09:00", "14:29:00"},
      {[&] { Press(vk::Down); }, "14:09:00", "14:29:00"},  // the last row stays at the bottom
      {[&] { Press(vk::Prior); }, "14:00:00", "14:20:00"},
      {[&] { Press(vk::Next); }, "14:09:00", "14:29:00"},
      {[&] { Press(vk::Home); }, "14:00:00", "14:20:00"},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    step.act();
    EXPECT_EQ(EntryRow(0), step.first);
    EXPECT_EQ(EntryRow(ttlayout::EntryRows - 1), step.last);
  }
  EXPECT_EQ(Text(44, ttlayout::HeadingRow, 9), "total: 30");
}

TEST_F(TimeTableRunScreenTest, TheTickRedrawsAScheduleThatWasBlanked) {
  AddRow(kTimed, At(18, 0, 0));
  Open(ScheduleOpening::AfterStartUp);
  // Reopening the window wipes the headings and rows while the schedule itself is unchanged, so a
  // tick that redrew only changes would leave it blank.
  screens.TimeTableRunWindow()->Open();  // frame and blank interior only
  Refresh();
  EXPECT_EQ(Text(ttlayout::EntryX, ttlayout::ColumnRow2, 9), "  時刻   ");
  EXPECT_EQ(EntryRow(0), "18:00:00");
}

// AutoRun is on here, which makes F12 ask; a stop called from the program must close at once and
// still clear AutoRun and the timer flag.
TEST_F(TimeTableRunScreenTest, StopClosesWithoutAQuestion) {
  Open(ScheduleOpening::AfterStartUp);
  screens.StopTimeTableRun();
  EXPECT_EQ(screens.TimeTableRunWindow(), nullptr);
  EXPECT_FALSE(schedule.AutoRun());
  EXPECT_FALSE(mailbox.AcceptTimer);
  EXPECT_TRUE(services.dialogs.Log().empty());
}

}  // namespace
}  // namespace qzt
