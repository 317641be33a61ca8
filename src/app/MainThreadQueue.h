#pragma once
// Work that other threads (the OSC listener, device callbacks) hand to the main thread. The
// poster never waits; the main tick runs the queued steps in the order they were queued. A
// post wakes the main loop (SetWake), which may be resting between seldom ticks.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace qzt {

class MainThreadQueue {
 public:
  // A queue that nobody drains must not grow without end (a flood of datagrams while the
  // main thread hangs in a question): past this many steps new ones are dropped.
  static constexpr std::size_t kMaxSteps = 4096;

  // Set before any thread posts.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // False when the step was dropped.
  bool Post(std::function<void()> step) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (steps_.size() >= kMaxSteps) return false;
      steps_.push_back(std::move(step));
    }
    if (wake_) wake_();
    return true;
  }

  // Main thread: runs every step queued so far; the lock is not held while they run.
  void RunQueued() {
    std::vector<std::function<void()>> steps;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      steps.swap(steps_);
    }
    for (auto& step : steps) step();
  }

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::vector<std::function<void()>> steps_;
};

}  // namespace qzt
