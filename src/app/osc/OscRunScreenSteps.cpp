#include "app/osc/OscRunScreenSteps.h"

#include "ui/HandlerResult.h"
#include "ui/VirtualKeys.h"
#include "util/TextFormat.h"

namespace qzt {

void OscRunScreenSteps::ShowEcho(const std::string& line) { host_.ShowMessage(line); }

void OscRunScreenSteps::CloseRunScreen() {
  if (screens_.CloseRunScreen() != 1) return;
  host_.Report("run finished");
  // The window underneath learns that it is on top again, as after any closing window.
  if (ChWindow* active = windows_.Active()) {
    active->Open();
    if (active->keyHandler) active->keyHandler(handler::ReactivateKey, 0);
  }
}

void OscRunScreenSteps::OpenTriggerRun(int program, int top, int end) {
  engine_.WithLock([&](Composition&) {
    CueRunnerState& s = runner_.State();
    s.Program = program;
    s.TopCue = top;
    s.EndCue = end;
    s.Mode = 0;
  });
  if (screens_.OpenRunScreen(windows_.Active(), ClockTrigger, RunKindRemote) == 1)
    host_.Report(StrPrintf("run started: program %d, clock %d, kind %d", program + 1,
                           static_cast<int>(ClockTrigger), static_cast<int>(RunKindRemote)));
}

void OscRunScreenSteps::PressEnterOnRunScreen() {
  ChWindow* run = screens_.RunWindow();
  if (run && run->keyHandler) run->keyHandler(vk::Return, 0);
}

}  // namespace qzt
