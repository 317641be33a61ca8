// MIDI time code: the quarter-frame assembler, the reader's filter for it, the sender thread's
// schedule and bytes, and a time-code run locked by quarter frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "TimecodeRunFixture.h"
#include "engine/RecordingDevices.h"
#include "engine/timecode/MtcQuarterFrames.h"
#include "engine/timecode/MtcThread.h"
#include "engine/timecode/TimecodeReader.h"

namespace qzt {
namespace {

std::vector<uint8_t> QuarterFrames(TimecodeDigits d) {
  uint8_t bytes[16];
  MtcQuarterFrameBytes(d, bytes);
  std::vector<uint8_t> data;
  for (int i = 0; i < 8; ++i) data.push_back(bytes[2 * i + 1]);
  return data;
}

TEST(MtcQuarterFramesTest, BytesOfATime) {
  uint8_t bytes[16];
  MtcQuarterFrameBytes({23, 59, 58, 28}, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16),
            (std::vector<uint8_t>{0xF1, 0x0C, 0xF1, 0x11, 0xF1, 0x2A, 0xF1, 0x33, 0xF1, 0x4B,
                                  0xF1, 0x53, 0xF1, 0x67, 0xF1, 0x77}));
}

TEST(MtcQuarterFramesTest, AssemblerTakesPiecesInOrderOnly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool completes;
    TimecodeDigits digits;
    int maxFrame;
  } cases[] = {
      {"a whole time at 30 fps", QuarterFrames({1, 2, 3, 4}), true, {1, 2, 3, 4}, 29},
      {"25 fps rate bits", {0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72}, true, {1, 2, 3, 4}, 24},
      {"24 fps, hours above 15", {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x62, 0x71}, true, {18, 0, 0, 0}, 23},
      {"piece 3 while waiting for piece 2 is ignored",
       {0x04, 0x10, 0x39, 0x23, 0x30, 0x42, 0x50, 0x61, 0x76}, true, {1, 2, 3, 4}, 29},
      {"starting mid-frame waits for piece 0",
       {0x42, 0x50, 0x61, 0x76, 0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x76}, true, {1, 2, 3, 4}, 29},
      {"seven pieces complete nothing", {0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61}, false, {}, 0},
  };
  for (const Case& c : cases) {
    MtcAssembler assembler;
    TimecodeDigits got;
    int maxFrame = 0;
    int completions = 0;
    for (uint8_t q : c.bytes) completions += assembler.Take(q, got, maxFrame) ? 1 : 0;
    EXPECT_EQ(completions, c.completes ? 1 : 0) << c.what;
    if (!c.completes) continue;
    EXPECT_EQ(got, c.digits) << c.what;
    EXPECT_EQ(maxFrame, c.maxFrame) << c.what;
  }
}

// The MTC filter: taken at once after a start; a jump beyond 50 hundredths is taken at its
// fourth time while the code stays valid.
TEST(TimecodeReaderMtcTest, JumpFilterKeepsTheCodeValid) {
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  auto feed = [&](TimecodeDigits d) {
    for (uint8_t q : QuarterFrames(d)) reader.QuarterFrame(q);
  };
  feed({0, 0, 10, 0});
  EXPECT_TRUE(reader.State().TcValid);
  EXPECT_TRUE(reader.TakeRelocate());
  EXPECT_EQ(reader.State().TcTime, 1000);
  feed({0, 0, 10, 2});
  EXPECT_EQ(reader.State().TcTime, 1006);
  std::vector<TimeValue> times;
  for (int i = 0; i < 4; ++i) {
    feed({0, 5, 0, 2 * i});
    times.push_back(reader.State().TcTime);
    EXPECT_TRUE(reader.State().TcValid);
  }
  EXPECT_EQ(times, (std::vector<TimeValue>{1006, 1006, 1006, 30020}));
  EXPECT_TRUE(reader.TakeRelocate());
  EXPECT_EQ(reader.Frames().Count(), 6u);  // every completed time goes to the list
}

TEST(MtcSendScheduleTest, StepsEvery67MsAndResyncsEverySecond) {
  MtcSendSchedule schedule(0);
  struct Step {
    int64_t at;
    int64_t due;
  } steps[] = {{66, 0}, {67, 1}, {100, 0}, {134, 1}, {400, 3}, {999, 8}, {1000, 1}, {1066, 0},
               {1067, 1}};
  for (const Step& s : steps) EXPECT_EQ(schedule.Due(s.at), s.due) << "at " << s.at;
}

TEST(MtcThreadTest, SendsTwoFramesPerStepWhileRunning) {
  testkit::RecordingMidi midi;
  int64_t now = 0;
  TMtcThread mtc(&midi, [&] { return now; });
  mtc.SetTime(5999);  // 00:00:59.99 is nearest to 00:01:00:00, never frame 30
  EXPECT_EQ(mtc.Digits(), (TimecodeDigits{0, 1, 0, 0}));
  EXPECT_FALSE(mtc.Execute(67));  // not running: nothing sent
  mtc.SetRunning(true);
  EXPECT_TRUE(mtc.Execute(134));
  ASSERT_EQ(midi.sysEx.size(), 1u);
  uint8_t expected[16];
  MtcQuarterFrameBytes({0, 1, 0, 0}, expected);
  EXPECT_EQ(midi.sysEx[0], std::vector<uint8_t>(expected, expected + 16));
  EXPECT_EQ(mtc.Digits(), (TimecodeDigits{0, 1, 0, 2}));
  EXPECT_EQ(mtc.GetTime(), 6000 + 2 * 100 / 30);
  mtc.Execute(201);
  ASSERT_EQ(midi.sysEx.size(), 2u);
  MtcQuarterFrameBytes({0, 1, 0, 2}, expected);
  EXPECT_EQ(midi.sysEx[1], std::vector<uint8_t>(expected, expected + 16));
  EXPECT_EQ(mtc.GetTime(), 6000 + 4 * 100 / 30);
  midi.open = false;
  mtc.Execute(268);
  EXPECT_EQ(midi.sysEx.size(), 2u);  // a closed output gets nothing, the time runs on
  EXPECT_EQ(mtc.Digits().Frames, 6);
}

// The thread itself: it sends while running, nothing while not, and ends on Terminate. It
// sleeps while not running and, while running, wakes only to send.
TEST(MtcThreadTest, ThreadSendsWhileRunningAndEndsOnTerminate) {
  class CountingMidi : public MidiOutput {
   public:
    bool IsOpen() const override { return true; }
    void SendShort(uint8_t, uint8_t, uint8_t) override {}
    void SendSysEx(const uint8_t*, std::size_t length) override {
      if (length == 16) ++sends;
    }
    std::atomic<int> sends{0};
  } midi;
  TMtcThread mtc(&midi);
  mtc.Start();
  mtc.SetTime(1000);
  // Idle: a thread that looked for work every millisecond would have woken about 100 times.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(mtc.Wakeups(), 0u);
  mtc.SetRunning(true);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (midi.sends < 10 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(midi.sends.load(), 10);
  EXPECT_GT(mtc.GetTime(), 1000);
  // One wake per step (a late one may carry two steps); the rest would be polling.
  EXPECT_LE(mtc.Wakeups(), static_cast<uint64_t>(midi.sends.load()) + 2);
  mtc.SetRunning(false);
  mtc.Terminate();
  const int after = midi.sends;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(midi.sends.load(), after);
}

TEST(MtcThreadTest, AdvanceCarries) {
  struct Case {
    TimecodeDigits from, to;
  } cases[] = {
      {{0, 59, 59, 28}, {1, 0, 0, 0}},
      {{23, 59, 59, 28}, {0, 0, 0, 0}},  // the code of the next day, not hour 24
      {{3, 4, 5, 26}, {3, 4, 5, 28}},
  };
  for (const Case& c : cases) {
    TimecodeDigits d = c.from;
    AdvanceMtcStep(d);
    EXPECT_EQ(d, c.to);
  }
}

// ---------------------------------------------------------------- runs on MTC

class MtcRunTest : public ::testing::Test, public TimecodeRunFixture {
 protected:
  void SetUp() override { unit.Initialise(TimeCodeMtc); }
  // Plays code for `ms` milliseconds, one engine cycle per 20 ms.
  void Play(int ms) {
    for (int t = 0; t < ms; t += 20) {
      source.Play20Ms([&](uint8_t q) { unit.QuarterFrame(q); });
      Cycle();
    }
  }
  MtcSource source;
};

// F6 and F5: the run locks to the code, fires as it passes the cues, skips the cues a
// forward jump passes over, fires them again after a jump back, and is over at the end.
TEST_F(MtcRunTest, RunFollowsTheCodeThroughJumps) {
  Program({1.0, 2.0, 5.0, 6.0, 8.0});
  OpenTimecodeRunAndStart();
  source.JumpTo({0, 0, 0, 10});
  Play(2500);  // to about 00:00:02.83
  EXPECT_EQ(Fired(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(RunState().Locked);

  source.JumpTo({0, 0, 5, 15});  // over the cue at 5 s
  Play(1500);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 1, 3}));

  source.JumpTo({0, 0, 0, 0});  // back to the start
  Play(2500);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 1, 3, 0, 1}));

  source.JumpTo({0, 0, 7, 0});  // over the cues at 5 and 6 s
  Play(2000);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 1, 3, 0, 1, 4}));
  EXPECT_TRUE(engine.WithLock([&](Composition&) { return runner.ProgramOver(); }));
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);  // a manual run stays on its screen
}

// The code appearing during an automatic internal-clock run posts request 30; its loss
// during the response's time-code run posts request 31.
TEST_F(MtcRunTest, AppearingAndLostCodePostTheResponseRequests) {
  Program({1.0, 100.0});
  data->Events.Entries[0].Program = 0;
  engine.WithLock([&](Composition&) {
    CueRunnerState& s = runner.State();
    s.Program = 0;
    s.TopCue = 0;
    s.EndCue = 1;
    s.Mode = RunOnce;
    runner.Open(ClockInternal, RunKindTimeTable);
  });
  mailbox.AcceptTimecode = true;
  Play(200);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);  // no code yet
  source.JumpTo({0, 0, 30, 0});
  Play(400);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestTimecodeAppeared);

  // What the main tick does with request 30: the response's time-code run.
  mailbox.RunnerRequest = RequestNone;
  engine.WithLock([&](Composition&) {
    runner.Close();
    data->Events.Entries[0].State = 3;
    runner.State().Mode = RunTcRead;
    runner.Open(ClockTimecode, RunKindTimecodeEvent);
  });
  Play(400);
  EXPECT_TRUE(unit.Valid());
  for (int i = 0; i <= kTimecodeLostCycles; ++i) Cycle();  // no more code
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestTimecodeLost);
  EXPECT_FALSE(engine.WithLock([&](Composition&) { return unit.Valid(); }));
}

// Quarter frames while SMPTE is selected, or while nothing reads, are not taken.
TEST_F(MtcRunTest, QuarterFramesCountOnlyWhileReadingMtc) {
  for (uint8_t q : QuarterFrames({0, 0, 1, 0})) unit.QuarterFrame(q);
  EXPECT_FALSE(unit.Valid());
  engine.WithLock([&](Composition&) { unit.StartReading(); });
  for (uint8_t q : QuarterFrames({0, 0, 1, 0})) unit.QuarterFrame(q);
  EXPECT_TRUE(unit.Valid());
  unit.Release();
  unit.Initialise(TimeCodeSmpte);
  engine.WithLock([&](Composition&) { unit.StartReading(); });
  for (uint8_t q : QuarterFrames({0, 0, 1, 0})) unit.QuarterFrame(q);
  EXPECT_FALSE(unit.Valid());
}

}  // namespace
}  // namespace qzt
