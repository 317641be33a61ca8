// Editing today's time table while the schedule runs: the engine cycle never sees a row
// half rewritten, and a row moved to a time already passed is done, not fired late.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CalendarEditorFixture.h"

namespace qzt {
namespace {

class ScheduleEditTest : public testing::Test, public CalendarEditorFixture {
 protected:
  ScheduleEditTest() {
    PutAnnual(0, AnnualRecord(kEveryYearBit | PackDate(0, 1, 1), kEveryYearBit | PackDate(0, 12, 31), 0x1F, 0x7F, 0));
    PutRow(0, 0, 1, Hms(13, 30, 0));
    PutRow(0, 1, 1, Hms(12, 0, 0));
    PutRow(0, 2, 1, Hms(14, 0, 0));
    engine.WithLock([&](Composition&) {
      schedule.ScreenOpened(ScheduleOpening::AfterAnnualRun, now, nullptr);
    });
    editors.Tables().Open(&mainWindow, 0);
  }
  // One engine cycle's check at the fixture's wall clock.
  void Check() {
    engine.WithLock([&](Composition&) { schedule.CheckTimeTables(now, false); });
  }
  int16_t State(int row) { return engine.WithLock([&](Composition&) { return int16_t{Row(0, row).State}; }); }
};

TEST_F(ScheduleEditTest, RowsEditedIntoThePastAreDoneAndIntoTheFutureWait) {
  ASSERT_TRUE(schedule.AutoRun());
  ASSERT_EQ(schedule.TodayTable(), 0);
  ASSERT_EQ(State(0), RowWaiting);
  editors.Tables().MoveCursor(0, tablefield::Hours);
  Keys({T('1', "12")});  // 12:30, passed
  EXPECT_EQ(State(0), RowDone);
  editors.Tables().MoveCursor(1, tablefield::Hours);
  Keys({T('1', "14")});  // 14:00, to come
  EXPECT_EQ(State(1), RowWaiting);
  Check();
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);

  // At 14:00 the first of the two 14:00 rows is posted; an insertion above it withdraws the
  // post (the row moved), and the next cycle posts the same row under its new number.
  now.Hour = 14;
  now.Minute = 0;
  now.Second = 0;
  Check();
  ASSERT_EQ(mailbox.RunnerRequest.load(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule.DueRow(), 1);
  editors.Tables().MoveCursor(0, tablefield::Program);
  Press(vk::F9);  // a new row at 00:00:00: passed, so done
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);
  EXPECT_EQ(schedule.DueRow(), -1);
  EXPECT_EQ(State(0), RowDone);
  Check();
  ASSERT_EQ(mailbox.RunnerRequest.load(), RequestTimeTableRowDue);
  EXPECT_EQ(schedule.DueRow(), 2);
  EXPECT_EQ(PackedCopy(Row(0, 2).Time), Hms(14, 0, 0));

  // Closing the editor takes the states again too.
  mailbox.RunnerRequest = RequestNone;
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_EQ(schedule.DueRow(), -1);
}

TEST_F(ScheduleEditTest, TheEngineCycleNeverFiresARowWhileItIsRewritten) {
  std::atomic<bool> stop{false};
  std::atomic<int> posts{0};
  std::atomic<int> cycles{0};
  const WallTime at = now;  // 13:05:09: every row the editor leaves in the past is done
  std::thread cycle([&] {
    while (!stop.load()) {
      engine.WithLock([&](Composition&) {
        schedule.CheckTimeTables(at, false);
        if (mailbox.RunnerRequest.load() == RequestTimeTableRowDue) {
          ++posts;
          mailbox.RunnerRequest = RequestNone;
        }
      });
      ++cycles;
      std::this_thread::yield();
    }
  });
  // The engine checks the table between every two keys.
  auto cycleBetween = [&] {
    const int seen = cycles.load();
    while (cycles.load() < seen + 2) std::this_thread::yield();
  };
  for (int i = 0; i < 40; ++i) {
    editors.Tables().MoveCursor(0, tablefield::Hours);
    for (Step s : {K(vk::F9), T('1', i % 2 ? "10" : "16")}) {  // a new top row, past or future
      Keys({s});
      cycleBetween();
    }
    editors.Tables().MoveCursor(1, tablefield::Hours);
    for (Step s : {T('0', "0"), K(vk::F5)}) {  // the row below to midnight, then sorted
      Keys({s});
      cycleBetween();
    }
    editors.Tables().MoveCursor(0, tablefield::Hours);
    Press(vk::F10);
    cycleBetween();
  }
  stop = true;
  cycle.join();
  EXPECT_EQ(posts.load(), 0);
  EXPECT_TRUE(services.dialogs.ScriptUsedUp());
}

}  // namespace
}  // namespace qzt
