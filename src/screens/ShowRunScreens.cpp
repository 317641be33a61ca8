/*
 * Passes the application core's calls on to three screen objects that share one context, giving
 * both run screens the same source of wall time.
 */
#include "screens/ShowRunScreens.h"

namespace qzt {
namespace {

// Holds the engine by reference, so the engine must outlive both screens that keep this function.
WallClockFn EngineWallClock(Engine& engine) {
  return [&engine] { return engine.LastWallTime(); };
}

}  // namespace

ShowRunScreens::ShowRunScreens(ScreenContext& context, WallClockFn wallClock)
    : run_(context, wallClock ? wallClock : EngineWallClock(context.engine)),
      timeTable_(context, wallClock ? wallClock : EngineWallClock(context.engine)),
      response_(context) {}

int ShowRunScreens::OpenRunScreen(ChWindow* parent, int clock, int kind) {
  return run_.Open(parent, clock, kind);
}

int ShowRunScreens::CloseRunScreen() { return run_.Close(); }

int ShowRunScreens::OpenTimeTableRunScreen(ChWindow* parent, ScheduleOpening kind) {
  return timeTable_.Open(parent, kind);
}

}  // namespace qzt
