#include "io/ola/DmxInputHold.h"

#include <algorithm>
#include <cstring>

namespace qzt {

void DmxInputHold::Take(const uint8_t* levels, size_t count) {
  if (count == 0) return;
  std::memcpy(levels_.data(), levels, std::min(count, kChannels));
  timeout_ = TimeoutFrames;
}

void DmxInputHold::Tick() {
  if (timeout_ > 0 && --timeout_ == 0) levels_.fill(0);
}

void DmxInputHold::MergeInto(uint8_t* levels) const {
  if (!Alive()) return;
  for (size_t i = 0; i < kChannels; ++i) levels[i] = std::max(levels[i], levels_[i]);
}

}  // namespace qzt
