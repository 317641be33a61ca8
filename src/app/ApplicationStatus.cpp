// The answer to STATUS: one line that a monitor (a service check, a script) can read.
#include <cinttypes>

#include "app/Application.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

const char* ClockName(int32_t clock) {
  switch (clock) {
    case ClockInternal: return "internal clock";
    case ClockTimecode: return "time code";
    case ClockTrigger: return "triggers";
    default: return "no clock";
  }
}

// Negative times count as zero, and the last digit is a truncated tenth, not a rounded one: 1234
// centiseconds give 12 whole seconds and tenth 3, so "00:00:12.3". Hours are not wrapped at 24.
std::string ProgramTime(int32_t centiseconds) {
  const int32_t t = centiseconds < 0 ? 0 : centiseconds;
  return StrPrintf("%02d:%02d:%02d.%d", t / 360000, t / 6000 % 60, t / 100 % 60, t / 10 % 10);
}

}  // namespace

// STATUS: output running (HOLD when frozen), ArtDmx sent 1234, failed 0; run: program 1 on
// internal clock at 00:00:12.3; schedule: running, table 1; devices: NET:OK/ ...; accept: TI_
std::string Application::StatusLine() {
  std::string line = "STATUS: output ";
  // The Art-Net thread exists only once StartArtnet has run, so a null pointer also reads as
  // stopped.
  if (!devices_.artnet || !devices_.artnet->Running())
    line += "stopped";
  else
    line += engine_.engine->OutputHold() ? "held (HOLD)" : "running";
  if (devices_.artnet) {
    const ArtnetHealth health = devices_.artnet->Health();
    line += StrPrintf(", ArtDmx sent %" PRIu64 ", failed %" PRIu64, health.dmxSent,
                      health.sendFailures);
  }
  struct RunView {
    CueRunnerState run;
    bool autoRun;
    int table;
  };
  // Run and schedule are copied under one lock so that the line describes a single moment; the
  // formatting happens after the lock is released.
  const RunView view = engine_.engine->WithLock([&](Composition&) {
    return RunView{engine_.runner->State(), engine_.schedule->AutoRun(),
                   engine_.schedule->TodayTable()};
  });
  line += "; run: ";
  if (view.run.Counting || view.run.Paused) {
    // Programs and tables are numbered from 0 internally and shown from 1.
    line += StrPrintf("program %d on %s at %s%s", view.run.Program + 1, ClockName(view.run.Clock),
                      ProgramTime(view.run.CurrentTime).c_str(), view.run.Paused ? ", paused" : "");
  } else {
    line += "none";
  }
  line += "; schedule: ";
  if (!screens_.runScreens->TimeTableRunWindow())
    line += "off";
  else
    line += view.autoRun ? "running" : "ready";
  if (screens_.runScreens->TimeTableRunWindow())
    line += view.table < 0 ? ", no table today" : StrPrintf(", table %d", view.table + 1);
  // These are the texts UpdateStatusPanels last put on the panels, not a fresh query of the
  // devices; "-" stands in while a text is still empty.
  line += "; devices: " + (lastPanels_[1].empty() ? std::string("-") : lastPanels_[1]);
  line += "; output: " + (lastPanels_[2].empty() ? std::string("-") : lastPanels_[2]);
  return line;
}

}  // namespace qzt
