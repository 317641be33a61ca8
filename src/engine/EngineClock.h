#pragma once
// The two clocks the engine cycle reads: a monotonic millisecond counter for the ticks and
// the local wall clock for the schedulers. Tests inject their own and step them by hand.
#include <cstdint>

namespace qzt {

class EngineClock {
 public:
  virtual ~EngineClock() = default;
  // Milliseconds from any fixed origin; never goes back.
  virtual int64_t MonotonicMs() = 0;
  // Local wall-clock time as milliseconds since 1970-01-01 00:00 local time
  // (the zone offset already added), so the engine can break it down without a time zone.
  virtual int64_t LocalWallMs() = 0;
};

// steady_clock for the ticks, the system clock in the machine's local zone for the wall.
class SystemEngineClock final : public EngineClock {
 public:
  int64_t MonotonicMs() override;
  int64_t LocalWallMs() override;
};

}  // namespace qzt
