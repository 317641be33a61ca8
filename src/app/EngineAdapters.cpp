#include "app/EngineAdapters.h"

namespace qzt {

void ScheduleStep::CheckTimeTables(const EngineCycle& cycle) {
  schedule_.CheckTimeTables(cycle.Now, runner_.IsOpen() && runner_.State().Started);
}

void ContactScanStep::ScanContacts(const EngineCycle&) {
  const CueRunnerState& s = runner_.State();
  scan_.Scan(runner_.IsOpen() && s.Clock == ClockTrigger);
}

}  // namespace qzt
