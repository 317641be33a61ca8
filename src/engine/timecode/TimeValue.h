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

// Time code runs from 00:00:00:00 to 23:59:59 and the last frame of the rate, then wraps.
constexpr int kTimecodeHours = 24;

// The time code nearest to a time value: frames = ((t mod 100) * rate + 50) / 100. A fraction
// that rounds to the frame after the last (.99 s at 30 fps) is the next second's frame 0, and
// the hours wrap at 24, so the digits are always a code a receiver takes.
TimecodeDigits DigitsOfTimeValue(TimeValue t, int rate);

}  // namespace qzt
