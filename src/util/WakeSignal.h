#pragma once
// A wake-up another thread gives a loop that sleeps in poll(): an eventfd, readable from the
// first Raise until the loop drains it. Raise never blocks and may be called from any thread,
// also a real-time one (a JACK cycle) or under the engine lock.
namespace qzt {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // -1 when the system gave no descriptor: the loop then only wakes by its own timeout.
  int Fd() const { return fd_; }
  void Raise() const;
  // True when it had been raised since the last drain.
  bool Drain() const;

 private:
  int fd_;
};

}  // namespace qzt
