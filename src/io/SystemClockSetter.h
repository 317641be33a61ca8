#pragma once
// Sets this computer's clock with clock_settime. Needs the capability CAP_SYS_TIME; without
// it the call is refused and the reason kept.
#include <cstdint>
#include <string>

#include "engine/ClockSetter.h"

namespace qzt {

class SystemClockSetter final : public ClockSetter {
 public:
  bool SetSystemTime(std::chrono::system_clock::time_point time) override;
  std::string LastError() const override { return lastError_; }

 private:
  std::string lastError_;
};

// Offset of the local zone from UTC at `time`, in seconds (east positive).
int32_t LocalUtcOffsetSeconds(std::chrono::system_clock::time_point time);

}  // namespace qzt
