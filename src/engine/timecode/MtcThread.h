#pragma once
// TMtcThread: sends MIDI time code at 30 frames per second, two frames (eight quarter
// frames) every 67 ms, resynchronised to the clock once a second. Lives from start-up to
// shutdown; `SetRunning` switches the sending on and off. While it does not run the thread
// sleeps until it is switched on; while it runs it wakes only when a step is due. Its fields
// are guarded by its own mutex; it never touches the engine.
#include <atomic>
#include <chrono>
#include <condition_variable>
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
  // When the next step is due (a resynchronisation included).
  int64_t NextDue() const;
  // After a pause: one step is due at `nowMs`, the next ones every kStepMs from there.
  void Restart(int64_t nowMs);

 private:
  int64_t lastStep_;
  int64_t lastResync_;
};

// Two frames on: frames 0, 2, ... 28, then seconds, minutes and hours carry; the hours wrap
// at 24.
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
  // How often the thread has woken since it started.
  uint64_t Wakeups() const { return wakeups_.load(std::memory_order_relaxed); }

 private:
  void Loop();

  MidiOutput* midi_;
  MsClock clock_;
  std::mutex mutex_;
  TimecodeDigits digits_;
  bool running_ = false;
  TimeValue time_ = 0;
  MtcSendSchedule schedule_;
  std::condition_variable wake_;  // running switched on or off, or the end
  bool terminated_ = false;
  std::atomic<uint64_t> wakeups_{0};
  std::thread thread_;
};

}  // namespace qzt
