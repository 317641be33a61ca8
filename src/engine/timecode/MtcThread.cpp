#include "engine/timecode/MtcThread.h"

#include <pthread.h>

#include <algorithm>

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

int64_t MtcSendSchedule::NextDue() const {
  return std::min(lastStep_ + kStepMs, lastResync_ + kResyncMs);
}

void MtcSendSchedule::Restart(int64_t nowMs) {
  lastResync_ = nowMs;
  lastStep_ = nowMs - kStepMs;
}

void AdvanceMtcStep(TimecodeDigits& d) {
  d.Frames += 2;
  if (d.Frames <= 28) return;
  d.Frames = 0;
  if (++d.Seconds <= 59) return;
  d.Seconds = 0;
  if (++d.Minutes <= 59) return;
  d.Minutes = 0;
  if (++d.Hours < kTimecodeHours) return;
  d.Hours = 0;
}

TMtcThread::TMtcThread(MidiOutput* midi, MsClock clock)
    : midi_(midi), clock_(clock ? std::move(clock) : MsClock(SteadyMs)), schedule_(clock_()) {}

TMtcThread::~TMtcThread() { Terminate(); }

void TMtcThread::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = false;
  }
  thread_ = std::thread([this] { Loop(); });
}

void TMtcThread::Terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = running;
  }
  wake_.notify_all();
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
    // Late steps go out one millisecond apart, so that a receiver sees them as a stream;
    // switching off or the end cuts the catching up short.
    if (i + 1 < steps) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::milliseconds(1),
                         [&] { return terminated_ || !running_; }))
        break;
    }
  }
  return true;
}

// Sleeps on the condition while not running; while running, until the next step is due or
// the sending is switched off.
void TMtcThread::Loop() {
  ::pthread_setname_np(::pthread_self(), "qzt-mtc");
  std::unique_lock<std::mutex> lock(mutex_);
  bool woken = false;
  for (;;) {
    if (woken) wakeups_.fetch_add(1, std::memory_order_relaxed);
    woken = true;
    if (!terminated_ && !running_) {
      wake_.wait(lock, [&] { return terminated_ || running_; });
      // The references went stale while idle: the first step goes at once.
      if (!terminated_) schedule_.Restart(clock_());
    }
    if (terminated_) return;
    const int64_t wait = schedule_.NextDue() - clock_();
    if (wait > 0 &&
        wake_.wait_for(lock, std::chrono::milliseconds(wait), [&] { return terminated_ || !running_; }))
      continue;
    lock.unlock();
    Execute(clock_());
    lock.lock();
  }
}

}  // namespace qzt
