#pragma once
// The clock of the Art-Net frame loop, behind an interface so that tests step time by hand.
#include <chrono>

namespace qzt {

class ArtnetClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~ArtnetClock() = default;
  virtual TimePoint Now() = 0;
  // Sleeps until `deadline` (an absolute time, so repeated sleeps never drift).
  virtual void SleepUntil(TimePoint deadline) = 0;
};

class SteadyArtnetClock final : public ArtnetClock {
 public:
  TimePoint Now() override;
  void SleepUntil(TimePoint deadline) override;
};

}  // namespace qzt
