#pragma once
// A quarter-frame sink for tests: records the data bytes the MIDI input thread hands it, and
// lets the test wait for them with a deadline.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/timecode/MtcQuarterFrameSink.h"

namespace qzt {

class RecordingQuarterFrameSink final : public MtcQuarterFrameSink {
 public:
  void QuarterFrame(uint8_t data) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      frames_.push_back(data);
    }
    changed_.notify_all();
  }
  // Waits until at least `count` bytes arrived (at most 10 s); the bytes so far.
  std::vector<uint8_t> WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return frames_.size() >= count; });
    return frames_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> frames_;
};

}  // namespace qzt
