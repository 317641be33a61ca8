/*
 * Gives the three editors one source of time and hands the annual timer editor the other two by
 * reference.
 */
#include "screens/calendar/CalendarEditors.h"

namespace qzt {

namespace {

WallClockFn OrEngineClock(WallClockFn wallClock, Engine& engine) {
  if (wallClock) return wallClock;
  // The engine is captured by reference, so it must outlive the editors.
  return [&engine] { return engine.LastWallTime(); };
}

}  // namespace

CalendarEditors::CalendarEditors(ScreenContext& context, WallClockFn wallClock)
    : dates_(context, OrEngineClock(wallClock, context.engine)),
      tables_(context, OrEngineClock(wallClock, context.engine)),
      annual_(context, OrEngineClock(wallClock, context.engine), dates_, tables_) {}

}  // namespace qzt
