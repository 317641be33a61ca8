#include "engine/EngineClock.h"

#include <chrono>
#include <ctime>

namespace qzt {

int64_t SystemEngineClock::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemEngineClock::LocalWallMs() {
  using namespace std::chrono;
  const int64_t utcMs =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const time_t seconds = static_cast<time_t>(utcMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return utcMs + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace qzt
