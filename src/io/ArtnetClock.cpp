/*
 * Backs the frame loop's clock with the monotonic steady clock, unaffected by wall-clock changes.
 */
#include "io/ArtnetClock.h"

#include <thread>

namespace qzt {

ArtnetClock::TimePoint SteadyArtnetClock::Now() { return std::chrono::steady_clock::now(); }

void SteadyArtnetClock::SleepUntil(TimePoint deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace qzt
