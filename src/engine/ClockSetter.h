#pragma once
// The one way the system changes the computer's clock. The real setter lives in the io
// layer; tests hand in a fake, so that no test ever changes the machine's clock.
#include <chrono>
#include <string>

namespace qzt {

class ClockSetter {
 public:
  virtual ~ClockSetter() = default;
  // Sets the system clock; false when refused (the reason is kept for LastError).
  virtual bool SetSystemTime(std::chrono::system_clock::time_point time) = 0;
  virtual std::string LastError() const = 0;
};

}  // namespace qzt
