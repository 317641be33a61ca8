#include "engine/EngineClock.h"

#include <chrono>
#include <ctime>

namespace qzt {

int64_t LocalZoneOffset::LocalMs(int64_t utcMs) {
  const int64_t second = utcMs / 1000;
  if (second != second_) {
    const time_t seconds = static_cast<time_t>(second);
    std::tm local{};
    localtime_r(&seconds, &local);
    second_ = second;
    offsetMs_ = static_cast<int64_t>(local.tm_gmtoff) * 1000;
  }
  return utcMs + offsetMs_;
}

int64_t SystemEngineClock::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemEngineClock::LocalWallMs() {
  using namespace std::chrono;
  return zone_.LocalMs(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace qzt
