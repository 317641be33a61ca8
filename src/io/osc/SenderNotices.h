#pragma once
// Decides when a sender is worth a line in the log: the first time its address is seen and
// again once an hour has passed since its last line, so that an operator learns why a
// console gets no answer without a flood of datagrams flooding the log. At most
// kMaxAddresses addresses are kept; while that many have had a line within the hour, new
// ones get none (a flood from forged addresses stays a few hundred lines an hour).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qzt {

class SenderNotices {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::hours(1);
  static constexpr std::size_t kMaxAddresses = 256;

  // True when a line about `address` is due at `now`; it is then counted as written.
  bool Due(uint32_t address, Clock::time_point now);
  void Clear() { last_.clear(); }

 private:
  std::unordered_map<uint32_t, Clock::time_point> last_;
};

}  // namespace qzt
