#pragma once
// The time value of cue times, time tables and time code positions: hundredths of a second
// since 00:00:00.00. Time code carries it as hours, minutes, seconds and frames.
#include <cstdint>

namespace qzt {

using TimeValue = int32_t;

struct TimecodeDigits {
  int32_t Hours = 0;
  int32_t Minutes = 0;
  int32_t Seconds = 0;
  int32_t Frames = 0;
  bool operator==(const TimecodeDigits&) const = default;
};

// A received or generated code: (h * 3600 + m * 60 + s) * 100 + f * 100 / (maxFrame + 1).
TimeValue TimeValueOfDigits(const TimecodeDigits& d, int maxFrame);

// The digits of a time value, frames = ((t mod 100) * rate + 50) / 100.
TimecodeDigits DigitsOfTimeValue(TimeValue t, int rate);

}  // namespace qzt
