#pragma once
// The decoded frames on their way from the readers to the display: a first-in first-out
// list of fixed capacity (the display step keeps it short; when full, the oldest goes).
#include <array>
#include <cstddef>

#include "engine/timecode/TimeValue.h"

namespace qzt {

class TcdList {
 public:
  static constexpr std::size_t kCapacity = 64;

  void Clear() { count_ = 0; }
  std::size_t Count() const { return count_; }
  void Append(const TimecodeDigits& d) {
    if (count_ == kCapacity) RemoveFirst();
    items_[(first_ + count_++) % kCapacity] = d;
  }
  const TimecodeDigits& First() const { return items_[first_]; }
  void RemoveFirst() {
    if (count_ == 0) return;
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }

 private:
  std::array<TimecodeDigits, kCapacity> items_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace qzt
