// The run screens work on the main thread while the engine cycle runs on its own: every
// read and write of the runner, the schedule and the event table must go through the
// engine mutex. Run under ThreadSanitizer, this test shows an access that does not.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RunScreenFixture.h"

namespace qzt {
namespace {

class RunScreenThreadTest : public testing::Test, public RunScreenFixture {};

TEST_F(RunScreenThreadTest, KeysAndRefreshWhileTheEngineCycles) {
  MakeProgram(0, {10, 20, 30, 40, 50, 60, 70, 80});
  ASSERT_EQ(screens.OpenRunScreen(&mainWindow, ClockTrigger, RunKindManual), 1);
  Press(vk::F5);

  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    // The cycle thread owns the engine clock.
    while (!stop.load()) Cycle();
  });
  for (int i = 0; i < 8; ++i) {
    Press(vk::Return);
    Refresh();
    Press(vk::F9);
    EXPECT_TRUE(screens.TriggerRunActive());
  }
  stop = true;
  engineThread.join();
  EXPECT_EQ(port.fired.size(), 8u);
  EXPECT_EQ(RunState().LastCue, 7);
  EXPECT_EQ(screens.CloseRunScreen(), 1);
}

TEST_F(RunScreenThreadTest, ScheduleAndResponseScreensWhileTheEngineCycles) {
  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    while (!stop.load()) Cycle();
  });
  screens.OpenTimeTableRunScreen(&mainWindow, ScheduleOpening::FromMenu);
  Press(vk::F5);
  Refresh();
  screens.StopTimeTableRun();
  screens.OpenEventResponseScreen(&mainWindow);
  screens.Response().MoveCursor(2, EventColProgram);
  Press(vk::F1);
  stop = true;
  engineThread.join();
  EXPECT_EQ(PackedCopy(data->Events.Entries[2].Program), EventNextCue);
}

}  // namespace
}  // namespace qzt
