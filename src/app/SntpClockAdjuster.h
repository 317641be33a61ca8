#pragma once
// Sets the computer's clock from the SNTP servers of the settings.
#include <string>

namespace qzt {

class SntpClockAdjuster {
 public:
  virtual ~SntpClockAdjuster() = default;
  // The result text for the status line; empty when the adjustment goes on in the
  // background and its text comes later through TakeFinishedResult.
  virtual std::string AdjustClockFromServers() = 0;
  // The text of an adjustment that has finished since the last call (the main tick asks).
  virtual bool TakeFinishedResult(std::string& /*text*/) { return false; }
};

}  // namespace qzt
