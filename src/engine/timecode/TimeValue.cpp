#include "engine/timecode/TimeValue.h"

namespace qzt {

TimeValue TimeValueOfDigits(const TimecodeDigits& d, int maxFrame) {
  return (d.Hours * 3600 + d.Minutes * 60 + d.Seconds) * 100 + (d.Frames * 100) / (maxFrame + 1);
}

TimecodeDigits DigitsOfTimeValue(TimeValue t, int rate) {
  if (t < 0) t = 0;
  TimecodeDigits d;
  d.Hours = t / 360000;
  d.Minutes = (t / 6000) % 60;
  d.Seconds = (t / 100) % 60;
  d.Frames = ((t % 100) * rate + 50) / 100;
  return d;
}

}  // namespace qzt
