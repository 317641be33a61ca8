#pragma once
// Logged-in browsers: random session ids, kept in memory only (a restart logs everyone out).
// The caller passes the time, so the expiry is tested without waiting. Not thread-safe: the
// server thread alone uses it.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace qzt {

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  // A session not used for this long ends.
  static constexpr std::chrono::hours kIdleLifetime{12};
  // More live sessions than this: the one used longest ago ends.
  static constexpr std::size_t kMaxSessions = 64;

  // A new id: 32 random bytes as 64 lower-case hex digits.
  std::string Open(Clock::time_point now);
  // True for a live session; using it keeps it alive.
  bool Touch(const std::string& id, Clock::time_point now);
  void Close(const std::string& id);
  std::size_t Count() const { return lastUse_.size(); }

 private:
  void DropExpired(Clock::time_point now);
  std::unordered_map<std::string, Clock::time_point> lastUse_;
};

}  // namespace qzt
