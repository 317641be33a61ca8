#pragma once
// The time-code reader and generator as the cue runner sees them, driven by hand: a test
// delivers frames and the runner marks the code lost as it would with no frames arriving.
#include <cstdint>
#include <utility>

#include "engine/RunnerDevices.h"

namespace qzt {

class FakeRunnerTimecode : public RunnerTimecode {
 public:
  void StartReading() override { reading = true; }
  void StopReading() override { reading = false; }
  bool ReadingActive() const override { return reading; }
  bool TakeNewFrame() override { return std::exchange(newFrame, false); }
  void MarkLost() override { valid = false; }
  bool Valid() const override { return valid; }
  uint32_t Time() const override { return time; }
  bool TakeJump() override { return std::exchange(jump, false); }
  bool MtcSelected() const override { return false; }
  void SetGeneratorTime(uint32_t cs) override { generatorTime = cs; }
  void StartGenerator() override { generating = true; }
  void StopGenerator() override { generating = false; }
  bool GeneratorRunning() const override { return generating; }
  uint32_t GeneratorTime() const override { return generatorTime; }

  // Delivers one frame of code at `t`.
  void Frame(uint32_t t, bool jumped = false) {
    time = t;
    valid = true;
    newFrame = true;
    jump = jump || jumped;
  }

  bool reading = false, newFrame = false, valid = false, jump = false, generating = false;
  uint32_t time = 0, generatorTime = 0;
};

}  // namespace qzt
