#include "app/EngineAdapters.h"

namespace qzt {

LocalDateTime ToLocalDateTime(const WallTime& now) {
  LocalDateTime t;
  t.Year = now.Year;
  t.Month = now.Month;
  t.Day = now.Day;
  t.Hour = now.Hour;
  t.Minute = now.Minute;
  t.Second = now.Second;
  t.Weekday = now.Weekday;
  return t;
}

void ScheduleStep::CheckTimeTables(const EngineCycle& cycle) {
  schedule_.CheckTimeTables(ToLocalDateTime(cycle.Now), runner_.IsOpen() && runner_.State().Started);
}

void ContactScanStep::ScanContacts(const EngineCycle&) {
  const CueRunnerState& s = runner_.State();
  scan_.Scan(runner_.IsOpen() && s.Clock == ClockTrigger);
}

}  // namespace qzt
