#include "engine/ClockCorrection.h"

namespace qzt {

int64_t NearestFullHour(int64_t t) {
  int64_t hours = t / 3600;
  int64_t rest = t % 3600;
  if (rest < 0) {  // floor for times before the epoch
    rest += 3600;
    hours -= 1;
  }
  return (hours - (rest < 1800 ? 1 : 0)) * 3600 + 3600;
}

bool CorrectClockToNearestHour(ClockSetter& setter, std::chrono::system_clock::time_point now,
                               int32_t utcOffsetSeconds) {
  using std::chrono::seconds;
  int64_t utc = std::chrono::floor<seconds>(now).time_since_epoch().count();
  int64_t corrected = NearestFullHour(utc + utcOffsetSeconds) - utcOffsetSeconds;
  return setter.SetSystemTime(std::chrono::system_clock::time_point(seconds(corrected)));
}

}  // namespace qzt
