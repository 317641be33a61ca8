#pragma once
// TMtcThread: sends MIDI time code at 30 frames per second, two frames (eight quarter
// frames) every 67 ms, resynchronised to the clock once a second. Lives from start-up to
// shutdown; `SetRunning` switches the sending on and off. Its fields are guarded by its own
// mutex; it never touches the engine.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Devices.h"
#include "engine/timecode/TimeValue.h"

namespace qzt {

// When the steps of the sender are due, from the millisecond clock alone.
class MtcSendSchedule {
 public:
  static constexpr int64_t kStepMs = 67;
  static constexpr int64_t kResyncMs = 1000;

  explicit MtcSendSchedule(int64_t startMs) : lastStep_(startMs), lastResync_(startMs) {}
  // The number of steps due at `nowMs` (0 when none).
  int64_t Due(int64_t nowMs);

 private:
  int64_t lastStep_;
  int64_t lastResync_;
};

// Two frames on: frames 0, 2, ... 28, then seconds, minutes and hours carry.
void AdvanceMtcStep(TimecodeDigits& d);

class TMtcThread {
 public:
  using MsClock = std::function<int64_t()>;

  // `midi` may be null (no MIDI output): the time still runs. The clock defaults to the
  // steady clock.
  explicit TMtcThread(MidiOutput* midi, MsClock clock = {});
  ~TMtcThread();
  TMtcThread(const TMtcThread&) = delete;
  TMtcThread& operator=(const TMtcThread&) = delete;

  void Start();
  void Terminate();

  void SetTime(TimeValue t);
  TimeValue GetTime();
  TimecodeDigits Digits();
  void SetRunning(bool running);
  bool Running();

  // One pass of the send loop at `nowMs`; true when something was due (the thread's body,
  // and what tests drive by hand).
  bool Execute(int64_t nowMs);

 private:
  void Loop();

  MidiOutput* midi_;
  MsClock clock_;
  std::mutex mutex_;
  TimecodeDigits digits_;
  bool running_ = false;
  TimeValue time_ = 0;
  MtcSendSchedule schedule_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

}  // namespace qzt
