#pragma once
// A clock setter that only records what it was asked to set: no test changes this machine's
// clock.
#include <chrono>
#include <string>
#include <vector>

#include "engine/ClockSetter.h"

namespace qzt::testkit {

class RecordingClockSetter final : public ClockSetter {
 public:
  bool SetSystemTime(std::chrono::system_clock::time_point time) override {
    times.push_back(time);
    return accept;
  }
  std::string LastError() const override { return accept ? "" : "Operation not permitted"; }
  std::vector<std::chrono::system_clock::time_point> times;
  bool accept = true;
};

}  // namespace qzt::testkit
