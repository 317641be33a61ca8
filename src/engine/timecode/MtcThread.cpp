#include "engine/timecode/MtcThread.h"

#include "engine/timecode/MtcQuarterFrames.h"

namespace qzt {
namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TimeValue MtcTimeOf(const TimecodeDigits& d) {
  return (d.Hours * 3600 + d.Minutes * 60 + d.Seconds) * 100 + d.Frames * 100 / 30;
}

}  // namespace

int64_t MtcSendSchedule::Due(int64_t nowMs) {
  if (nowMs - lastResync_ >= kResyncMs) {
    lastResync_ = lastStep_ = nowMs;
    return 1;
  }
  const int64_t elapsed = nowMs - lastStep_;
  if (elapsed < kStepMs) return 0;
  lastStep_ = nowMs;
  return elapsed / kStepMs;
}

void AdvanceMtcStep(TimecodeDigits& d) {
  d.Frames += 2;
  if (d.Frames <= 28) return;
  d.Frames = 0;
  if (++d.Seconds <= 59) return;
  d.Seconds = 0;
  if (++d.Minutes <= 59) return;
  d.Minutes = 0;
  ++d.Hours;
}

TMtcThread::TMtcThread(MidiOutput* midi, MsClock clock)
    : midi_(midi), clock_(clock ? std::move(clock) : MsClock(SteadyMs)), schedule_(clock_()) {}

TMtcThread::~TMtcThread() { Terminate(); }

void TMtcThread::Start() {
  if (thread_.joinable()) return;
  terminated_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void TMtcThread::Terminate() {
  terminated_ = true;
  if (thread_.joinable()) thread_.join();
}

void TMtcThread::SetTime(TimeValue t) {
  std::lock_guard<std::mutex> lock(mutex_);
  digits_ = DigitsOfTimeValue(t, 30);
  time_ = t;
}

TimeValue TMtcThread::GetTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  return time_;
}

TimecodeDigits TMtcThread::Digits() {
  std::lock_guard<std::mutex> lock(mutex_);
  return digits_;
}

void TMtcThread::SetRunning(bool running) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = running;
}

bool TMtcThread::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

bool TMtcThread::Execute(int64_t nowMs) {
  int64_t steps;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    steps = schedule_.Due(nowMs);
    if (steps == 0 || !running_) return false;
  }
  for (int64_t i = 0; i < steps; ++i) {
    uint8_t bytes[16];
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) break;
      MtcQuarterFrameBytes(digits_, bytes);
      AdvanceMtcStep(digits_);
      time_ = MtcTimeOf(digits_);
    }
    // The output serialises its own sends (cue actions use it from the engine thread).
    if (midi_ != nullptr && midi_->IsOpen()) midi_->SendSysEx(bytes, sizeof bytes);
    if (i + 1 < steps && !terminated_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TMtcThread::Loop() {
  while (!terminated_.load()) {
    Execute(clock_());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qzt
