#pragma once
// Clock correction by a contact input or remote command: the clock is put on the nearest
// full hour, for a clock that is known to be only a few minutes off.
#include <chrono>
#include <cstdint>

#include "engine/ClockSetter.h"

namespace qzt {

// Seconds rounded to the nearest full hour; half past rounds up (10:29:59 -> 10:00:00,
// 10:30:00 -> 11:00:00).
int64_t NearestFullHour(int64_t seconds);

// Rounds `now` on the local clock, whose offset from UTC is `utcOffsetSeconds` (so that a
// zone with a half-hour offset still lands on its own full hours), and sets the result.
// Fractions of a second are dropped. False when the setter refuses.
bool CorrectClockToNearestHour(ClockSetter& setter, std::chrono::system_clock::time_point now,
                               int32_t utcOffsetSeconds);

}  // namespace qzt
