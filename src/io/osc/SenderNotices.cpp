#include "io/osc/SenderNotices.h"

#include <iterator>

namespace qzt {

bool SenderNotices::Due(uint32_t address, Clock::time_point now) {
  auto it = last_.find(address);
  if (it != last_.end()) {
    if (now - it->second < kInterval) return false;
    it->second = now;
    return true;
  }
  if (last_.size() >= kMaxAddresses) {
    for (auto old = last_.begin(); old != last_.end();)
      old = now - old->second >= kInterval ? last_.erase(old) : std::next(old);
    if (last_.size() >= kMaxAddresses) return false;
  }
  last_.emplace(address, now);
  return true;
}

}  // namespace qzt
