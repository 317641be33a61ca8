#include "io/SystemClockSetter.h"

#include <cerrno>
#include <ctime>
#include <system_error>

namespace qzt {

bool SystemClockSetter::SetSystemTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    ts.tv_sec -= 1;
  }
  if (::clock_settime(CLOCK_REALTIME, &ts) != 0) {
    lastError_ = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  lastError_.clear();
  return true;
}

int32_t LocalUtcOffsetSeconds(std::chrono::system_clock::time_point time) {
  time_t t = std::chrono::system_clock::to_time_t(time);
  tm local{};
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace qzt
