#pragma once
// A real engine, cue runner and time-code unit, cycled by hand: what a run does with the code
// that reaches the unit. The engine's clock is manual; the code's own clock is whatever
// feeds the unit (quarter frames from the test, or audio).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/timecode/MtcQuarterFrames.h"
#include "engine/timecode/TimecodeUnit.h"

namespace qzt {

class TimecodeTestClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return ms; }
  int64_t LocalWallMs() override { return ms; }
  int64_t ms = 1000;
};

class FiredLines : public CueActionPort {
 public:
  void FireCue(int, int line) override { fired.push_back(line); }
  void BlackoutDevices() override {}
  void ServiceOutputs() override {}
  std::vector<int> fired;
};

class TimecodeRunFixture {
 public:
  explicit TimecodeRunFixture(AudioSystem* audio = nullptr, TMtcThread* mtc = nullptr)
      : data(std::make_unique<ShowData>()),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        unit(engine, audio, mtc) {
    runner.SetCueActions(&actions);
    runner.SetTimecode(&unit);
    EngineStepSet steps;
    steps.Timecode = &unit;
    steps.Runner = &runner;
    engine.SetSteps(steps);
    engine.SetCueActions(&actions);
  }

  // Program 1 with cues at these seconds.
  void Program(const std::vector<double>& seconds) {
    data->ClearCueProgram(0);
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      data->Cues.Lines[0][i].Type = CueTypeScene;
      data->Cues.Lines[0][i].StartTime = static_cast<uint32_t>(seconds[i] * 100 + 0.5);
    }
  }

  // The operator's F6 on the main menu, then F5 on the run screen.
  void OpenTimecodeRunAndStart() {
    engine.WithLock([&](Composition&) {
      runner.Saved() = SavedRun{0, 0, runner.CueCountOf(0) - 1, RunTcRead};
      runner.Open(ClockTimecode, RunKindManual);
      runner.Start();
    });
  }

  void Cycle() {
    clock.ms += 20;
    engine.EngineFrame(out);
  }

  std::vector<int> Fired() {
    return engine.WithLock([&](Composition&) { return actions.fired; });
  }
  CueRunnerState RunState() {
    return engine.WithLock([&](Composition&) { return runner.State(); });
  }

  TimecodeTestClock clock;
  std::unique_ptr<ShowData> data;
  EngineMailbox mailbox;
  Engine engine;
  CueRunner runner;
  FiredLines actions;
  TimecodeUnit unit;
  uint8_t out[512] = {};
};

// An MTC source as a sender would play it: eight quarter frames per two frames at 30 fps,
// 2.4 quarter frames per engine cycle.
class MtcSource {
 public:
  void JumpTo(TimecodeDigits d) {
    digits_ = d;
    piece_ = 0;
  }
  // The quarter frames due in the next 20 ms.
  template <class Sink>
  void Play20Ms(Sink&& sink) {
    due_ += 24;  // tenths of quarter frames: 2.4 per 20 ms
    while (due_ >= 10) {
      due_ -= 10;
      if (piece_ == 0) MtcQuarterFrameBytes(digits_, bytes_);
      sink(bytes_[2 * piece_ + 1]);
      if (++piece_ == 8) {
        piece_ = 0;
        digits_.Frames += 2;
        if (digits_.Frames >= 30) {
          digits_.Frames -= 30;
          if (++digits_.Seconds == 60) {
            digits_.Seconds = 0;
            ++digits_.Minutes;
          }
        }
      }
    }
  }

 private:
  TimecodeDigits digits_;
  int piece_ = 0;
  int due_ = 0;
  uint8_t bytes_[16] = {};
};

}  // namespace qzt
