#pragma once
// The two clocks the engine cycle reads: a monotonic millisecond counter for the ticks and
// the local wall clock for the schedulers. Tests inject their own and step them by hand.
#include <cstdint>
#include <limits>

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

// UTC milliseconds to local wall-clock milliseconds in the machine's zone. A zone's offset
// changes only at a whole second, so the time is broken down (localtime_r, which takes a
// process-wide lock and searches the zone's transitions) once for each second read and its
// offset serves every other read of that second. One caller at a time.
class LocalZoneOffset {
 public:
  int64_t LocalMs(int64_t utcMs);

 private:
  int64_t second_ = std::numeric_limits<int64_t>::min();  // the second offsetMs_ is for
  int64_t offsetMs_ = 0;
};

// steady_clock for the ticks, the system clock in the machine's local zone for the wall.
// One caller at a time: the engine reads it with its mutex held.
class SystemEngineClock final : public EngineClock {
 public:
  int64_t MonotonicMs() override;
  int64_t LocalWallMs() override;

 private:
  LocalZoneOffset zone_;
};

}  // namespace qzt
