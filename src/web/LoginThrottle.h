#pragma once
// Slows down password guessing per client address: each failed login doubles the wait
// before that address's next attempt is checked, up to a cap; a success, or a long quiet
// spell, forgets the address. Attempts that arrive together from one address are checked
// one after the other, each after its own wait, so parallel connections gain nothing.
// The caller passes the time and delays the answer with a timer: nothing here sleeps.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace qzt {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirstDelay{500};
  static constexpr std::chrono::milliseconds kMaxDelay{30000};
  // An address that failed and then kept quiet this long starts afresh.
  static constexpr std::chrono::minutes kForgetAfter{15};
  // Addresses remembered at most; past it the stalest is forgotten first.
  static constexpr std::size_t kMaxAddresses = 4096;

  // When an attempt from `address` arriving at `now` may be checked (`now` for a client
  // with no failures). Reserves that moment for it.
  Clock::time_point Admit(const std::string& address, Clock::time_point now);
  void Failed(const std::string& address, Clock::time_point now);
  void Succeeded(const std::string& address);

  // The wait after `failures` failures in a row: 0, 0.5 s, 1 s, 2 s ... capped.
  static std::chrono::milliseconds DelayAfter(int failures);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point nextSlot{};   // the earliest moment the next attempt is checked
    Clock::time_point lastSeen{};
  };
  void Forget(Clock::time_point now);
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace qzt
