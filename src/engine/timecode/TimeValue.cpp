#include "engine/timecode/TimeValue.h"

namespace qzt {

TimeValue TimeValueOfDigits(const TimecodeDigits& d, int maxFrame) {
  return (d.Hours * 3600 + d.Minutes * 60 + d.Seconds) * 100 + (d.Frames * 100) / (maxFrame + 1);
}

TimecodeDigits DigitsOfTimeValue(TimeValue t, int rate) {
  if (t < 0) t = 0;
  int32_t frames = ((t % 100) * rate + 50) / 100;
  int32_t seconds = t / 100;
  if (frames >= rate) {
    frames = 0;
    ++seconds;
  }
  TimecodeDigits d;
  d.Hours = (seconds / 3600) % kTimecodeHours;
  d.Minutes = (seconds / 60) % 60;
  d.Seconds = seconds % 60;
  d.Frames = frames;
  return d;
}

}  // namespace qzt
