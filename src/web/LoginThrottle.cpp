/*
 * Keeps an entry for each address with recent failures: Admit hands out check times, Failed
 * lengthens the wait, and both sweep out stale entries first.
 */
#include "web/LoginThrottle.h"

#include <algorithm>

namespace qzt {

std::chrono::milliseconds LoginThrottle::DelayAfter(int failures) {
  if (failures <= 0) return std::chrono::milliseconds(0);
  // Three failures give 2 doublings, 500 ms * 4 = 2 s; limiting the shift to 20 keeps the product
  // from overflowing before the cap applies.
  const int doublings = std::min(failures - 1, 20);
  return std::min<std::chrono::milliseconds>(kFirstDelay * (1LL << doublings), kMaxDelay);
}

LoginThrottle::Clock::time_point LoginThrottle::Admit(const std::string& address,
                                                      Clock::time_point now) {
  Forget(now);
  auto it = entries_.find(address);
  if (it == entries_.end()) return now;
  Entry& e = it->second;
  const Clock::time_point slot = std::max(now, e.nextSlot);
  // Moving nextSlot on queues attempts: after one failure, two arriving together at a free moment
  // t get t and t + 500 ms.
  e.nextSlot = slot + DelayAfter(e.failures);
  e.lastSeen = now;
  return slot;
}

void LoginThrottle::Failed(const std::string& address, Clock::time_point now) {
  Forget(now);
  if (entries_.size() >= kMaxAddresses && !entries_.count(address)) {
    auto stalest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a.second.lastSeen < b.second.lastSeen;
    });
    entries_.erase(stalest);
  }
  Entry& e = entries_[address];
  e.failures = std::min(e.failures + 1, 64);
  e.lastSeen = now;
  e.nextSlot = std::max(e.nextSlot, now + DelayAfter(e.failures));
}

void LoginThrottle::Succeeded(const std::string& address) { entries_.erase(address); }

void LoginThrottle::Forget(Clock::time_point now) {
  std::erase_if(entries_, [&](const auto& entry) {
    // An entry whose nextSlot is still ahead stays, however old.
    return now - entry.second.lastSeen >= kForgetAfter && now >= entry.second.nextSlot;
  });
}

}  // namespace qzt
