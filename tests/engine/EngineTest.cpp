#include "engine/Engine.h"
#include "engine/Calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qzt {
namespace {

class ManualClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return monotonicMs; }
  int64_t LocalWallMs() override { return wallMs; }
  int64_t monotonicMs = 1000;
  int64_t wallMs = 0;
};

// Every step writes its name into one shared log, so the log shows the cycle's order.
class StepLog : public TimecodeService,
                public ContactScanner,
                public Scheduler,
                public RunnerStepper,
                public SoundService,
                public Recorder,
                public CueActionPort {
 public:
  void ReceiveStep(const EngineCycle&) override { log.push_back("timecode receive"); }
  void DisplayStep(const EngineCycle&) override { log.push_back("timecode display"); }
  void GeneratorStep(const EngineCycle&) override { log.push_back("timecode generator"); }
  void ScanContacts(const EngineCycle& c) override {
    log.push_back("contacts");
    seen = c;
  }
  void CheckTimeTables(const EngineCycle&) override { log.push_back("time tables"); }
  void RunnerStep(const EngineCycle&) override { log.push_back("runner"); }
  bool ProgramRunning() const override { return running; }
  void AddElapsedTicks(int ticks) override {
    log.push_back("elapsed " + std::to_string(ticks));
    elapsed += ticks;
  }
  void ServiceSound(const EngineCycle&) override { log.push_back("sound"); }
  void RecorderStep(int frames, uint8_t*) override {
    log.push_back("compose");
    recorded += frames;
  }
  void FeedRecorderInput(const uint8_t*) override { log.push_back("feed"); }
  void FireCue(int program, int line) override {
    log.push_back("cue " + std::to_string(program) + "/" + std::to_string(line));
  }
  void BlackoutDevices() override { log.push_back("blackout devices"); }
  void ServiceOutputs() override { log.push_back("outputs"); }

  std::vector<std::string> log;
  EngineCycle seen;
  bool running = true;
  int elapsed = 0;
  int recorded = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  void PlugAll() {
    engine.SetSteps({&steps, &steps, &steps, &steps, &steps});
    engine.SetRecorder(&steps);
    engine.SetCueActions(&steps);
  }
  // Steps the clock and runs one cycle.
  void Cycle(int ms = kEngineTickMs) {
    clock.monotonicMs += ms;
    engine.EngineFrame(out);
  }

  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  ManualClock clock;
  Engine engine{*data, mailbox, clock, 3};
  StepLog steps;
  uint8_t out[kChannels] = {};
};

TEST_F(EngineTest, CycleRunsItsStepsInOrder) {
  PlugAll();
  Cycle();
  const std::vector<std::string> expected = {
      "timecode receive", "timecode display", "timecode generator", "contacts", "time tables",
      "runner", "sound", "elapsed 1", "compose", "outputs"};
  EXPECT_EQ(steps.log, expected);
}

TEST_F(EngineTest, TimecodeDisplaySkipsEveryFourthCycle) {
  PlugAll();
  int displays = 0;
  for (int i = 0; i < 8; ++i) {
    steps.log.clear();
    Cycle();
    for (const std::string& s : steps.log) displays += s == "timecode display";
    EXPECT_EQ(steps.seen.Count, static_cast<uint32_t>(i + 1));
  }
  EXPECT_EQ(displays, 6);
}

TEST_F(EngineTest, PendingRequestSkipsSchedulersAndRunnerOnly) {
  PlugAll();
  mailbox.RunnerRequest = RequestTimeTableRowDue;
  Cycle();
  const std::vector<std::string> expected = {
      "timecode receive", "timecode display", "timecode generator", "contacts", "sound",
      "elapsed 1", "compose", "outputs"};
  EXPECT_EQ(steps.log, expected);
}

TEST_F(EngineTest, ElapsedTicksComeFromTheMonotonicClock) {
  PlugAll();
  Cycle(60);
  EXPECT_EQ(steps.elapsed, 3);
  std::memset(out, 0xAB, sizeof(out));
  steps.log.clear();
  Cycle(10);  // 70 ms since start: still tick 3, nothing to compose
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(steps.log.back(), "outputs");
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "compose"), 0);
  Cycle(10);  // 80 ms: tick 4
  EXPECT_EQ(steps.elapsed, 4);
  EXPECT_EQ(out[0], 0);

  steps.running = false;  // no program: the runner's counter stays
  Cycle(40);
  EXPECT_EQ(steps.elapsed, 4);

  steps.running = true;  // a late start of the cycle: the ticks count from there
  clock.monotonicMs += 5000;
  engine.StartTicks();
  Cycle();
  EXPECT_EQ(steps.elapsed, 5);
}

// The frame loop's frames after a 45 ms stall: the late frame and the two made up right
// after it each compose one tick, whatever the clock says; a frame number seen before
// composes nothing, and a jump (frames the loop dropped) covers them all.
TEST_F(EngineTest, FramesOfTheLoopEachComposeTheirOwnTicks) {
  PlugAll();
  clock.monotonicMs += 65;
  for (int64_t frame : {1, 2, 3}) {
    steps.log.clear();
    engine.EngineFrame(out, frame);
    EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "compose"), 1) << frame;
  }
  EXPECT_EQ(steps.elapsed, 3);
  EXPECT_EQ(steps.recorded, 3);
  engine.EngineFrame(out, 3);
  EXPECT_EQ(steps.recorded, 3);
  clock.monotonicMs += 200;
  engine.EngineFrame(out, 13);
  EXPECT_EQ(steps.elapsed, 13);
  EXPECT_EQ(steps.recorded, 13);
}

TEST_F(EngineTest, ComposesWithEveryStepAbsent) {
  data->Scenes.Slots[0].Levels[0] = 120;
  engine.StartScene('A', 0, -1, -1, 0, 'N');
  engine.FireCue(0, 0);  // no cue actions: nothing happens
  Cycle();
  EXPECT_EQ(out[0], 120);
  engine.Blackout();
  Cycle();
  EXPECT_EQ(out[0], 0);
}

TEST_F(EngineTest, EntryPointsReachTheCueActions) {
  PlugAll();
  engine.FireCue(2, 17);
  engine.Blackout();
  const std::vector<std::string> expected = {"cue 2/17", "blackout devices"};
  EXPECT_EQ(steps.log, expected);
}

TEST_F(EngineTest, OutputHoldFreezesTheOutput) {
  data->Scenes.Slots[0].Levels[0] = 200;
  engine.StartScene('A', 0, -1, -1, 10, 'N');
  Cycle();
  const uint8_t held = out[0];
  engine.ToggleOutputHold();
  EXPECT_TRUE(engine.OutputHold());
  Cycle(200);
  EXPECT_EQ(out[0], held);
  engine.ToggleOutputHold();
  Cycle();
  EXPECT_EQ(out[0], 40);  // the held ticks are not made up: 2 of 10 ticks
}

int64_t LocalMs(int64_t days, int h, int m, int s) {
  return ((days * 24 + h) * 60 + m) * 60000 + s * 1000;
}

TEST_F(EngineTest, WallClockWithDebugOffset) {
  // 2024-02-29 is day 19782 after 1970-01-01.
  clock.wallMs = LocalMs(19782, 13, 45, 30) + 500;
  Cycle();
  WallTime t = engine.LastWallTime();
  EXPECT_EQ(t.Year, 2024);
  EXPECT_EQ(t.Month, 2);
  EXPECT_EQ(t.Day, 29);
  EXPECT_EQ(t.Hour, 13);
  EXPECT_EQ(t.Minute, 45);
  EXPECT_EQ(t.Second, 30);
  EXPECT_EQ(t.Weekday, 4);

  engine.SetDebugTime(true, 1.5);
  Cycle();
  t = engine.LastWallTime();
  EXPECT_EQ(t.Month, 3);
  EXPECT_EQ(t.Day, 2);
  EXPECT_EQ(t.Hour, 1);
  EXPECT_EQ(t.Weekday, 6);

  engine.SetDebugTime(false, 1.5);
  Cycle();
  EXPECT_EQ(engine.LastWallTime().Day, 29);
}

// The cycles within one second share one breakdown of the wall time; every step of the
// clock or of the debug offset into another second shows in the next cycle.
TEST_F(EngineTest, EachCycleSeesTheWallTimeOfItsSecond) {
  const int64_t noon = LocalMs(19782, 12, 0, 0);  // 2024-02-29, a Thursday
  struct Step {
    int64_t wallMs;
    double debugDays;  // 0: debug time off
    int day, hour, minute, second;
  } steps[] = {
      {noon + 100, 0, 29, 12, 0, 0},
      {noon + 999, 0, 29, 12, 0, 0},
      {noon + 1000, 0, 29, 12, 0, 1},
      {noon + 1000 - 86400000, 0, 28, 12, 0, 1},  // set back a day, same time of day
      {noon + 1000, 0.5, 1, 0, 0, 1},             // debug offset: the next day
      {noon + 1000, 0, 29, 12, 0, 1},
      {0, 0, 1, 0, 0, 0},
      {-1, 0, 31, 23, 59, 59},  // just before 1970: the second below zero
  };
  for (const Step& s : steps) {
    clock.wallMs = s.wallMs;
    engine.SetDebugTime(s.debugDays != 0, s.debugDays);
    Cycle();
    const WallTime t = engine.LastWallTime();
    EXPECT_EQ(t.Day, s.day) << s.wallMs;
    EXPECT_EQ(t.Hour * 3600 + t.Minute * 60 + t.Second, s.hour * 3600 + s.minute * 60 + s.second)
        << s.wallMs;
  }
}

TEST_F(EngineTest, DebugTimeToAMomentReadsItAndRunsOn) {
  clock.wallMs = LocalMs(19782, 13, 45, 30) + 700;
  engine.SetDebugTimeTo(MakeLocalDateTime(2026, 3, 29, 2, 30, 0));
  Cycle();
  WallTime t = engine.LastWallTime();
  EXPECT_EQ(LocalMsFromWallTime(t), LocalMsFromWallTime(MakeLocalDateTime(2026, 3, 29, 2, 30, 0)));
  EXPECT_EQ(t.Weekday, 0);
  clock.wallMs += 61300;
  Cycle();
  t = engine.LastWallTime();
  EXPECT_EQ(t.Hour * 3600 + t.Minute * 60 + t.Second, 2 * 3600 + 31 * 60 + 1);
}

TEST(WallTimeTest, DatesAndWeekdays) {
  struct Case {
    int64_t days;
    int year, month, day, weekday;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 4},       {-1, 1969, 12, 31, 3},   {10957, 2000, 1, 1, 6},
      {11016, 2000, 2, 29, 2},  {19723, 2024, 1, 1, 1},  {20437, 2025, 12, 15, 1},
      {47541, 2100, 3, 1, 1},
  };
  for (const Case& c : cases) {
    const WallTime t = WallTimeFromLocalMs(LocalMs(c.days, 23, 59, 59));
    EXPECT_EQ(t.Year, c.year) << c.days;
    EXPECT_EQ(t.Month, c.month) << c.days;
    EXPECT_EQ(t.Day, c.day) << c.days;
    EXPECT_EQ(t.Weekday, c.weekday) << c.days;
    EXPECT_EQ(Weekday(c.year, c.month, c.day), c.weekday) << c.days;
    EXPECT_EQ(t.Second, 59);
    EXPECT_EQ(LocalMsFromWallTime(t), LocalMs(c.days, 23, 59, 59)) << c.days;
  }
}

}  // namespace
}  // namespace qzt
