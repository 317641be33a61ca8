#pragma once
// One DMX input universe as the frame loop sees it, kept the way the Art-Net node keeps its
// input: levels that arrive stay until the next ones, data shorter than 512 channels
// replaces only its own channels, and a universe that falls silent for TimeoutFrames frames
// drops to zero. Merged into other inputs highest-takes-precedence.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qzt {

class DmxInputHold {
 public:
  static constexpr size_t kChannels = 512;
  // 6 s of 20 ms frames, as the Art-Net input.
  static constexpr int32_t TimeoutFrames = 300;

  // New data: `count` levels from channel 1 (a longer frame is cut at 512; none is ignored).
  void Take(const uint8_t* levels, size_t count);
  // One frame without new data.
  void Tick();
  bool Alive() const { return timeout_ > 0; }
  // Raises each channel of `levels` (kChannels) to this input's level.
  void MergeInto(uint8_t* levels) const;
  const std::array<uint8_t, kChannels>& Levels() const { return levels_; }

 private:
  std::array<uint8_t, kChannels> levels_{};
  int32_t timeout_ = 0;
};

}  // namespace qzt
