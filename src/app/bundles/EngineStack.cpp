#include "app/bundles/EngineStack.h"

namespace qzt {

void EngineStack::BuildCore(int chaseParts) {
  data = std::make_unique<ShowData>();
  engine = std::make_unique<Engine>(*data, mailbox, clock, chaseParts);
  runner = std::make_unique<CueRunner>(*data, engine->Parts(), mailbox);
}

void EngineStack::BuildCueActions(CueDevices devices, const std::string& dataFolder) {
  devices.Sound = &soundRequests;
  devices.Runner = runner.get();
  cueActions = std::make_unique<CueActions>(*data, engine->Parts(), mailbox, devices, dataFolder);
  inhibits = std::make_unique<CueActionInhibits>(*cueActions);
}

void EngineStack::BuildRunnerOutputs(const DmxRecorderControl* recorder, const SoundPlayer* sound) {
  runnerOutputs = std::make_unique<CueActionOutputs>(*cueActions, recorder, sound);
  runner->SetCueActions(cueActions.get());
  runner->SetSoundRequests(&soundRequests);
  runner->SetOutputs(runnerOutputs.get());
}

void EngineStack::BuildSchedule(ContactInputPort* contacts) {
  schedule = std::make_unique<TimeTableSchedule>(*data, mailbox);
  runner->SetAnnualModeSource([this] { return schedule->AutoRun(); });
  contactScan = std::make_unique<ContactScan>(data->Events, mailbox, contacts, inhibits.get());
  scheduleStep = std::make_unique<ScheduleStep>(*schedule, *runner);
  contactStep = std::make_unique<ContactScanStep>(*contactScan, *runner);
}

EngineStepSet EngineStack::Steps() const {
  EngineStepSet steps;
  steps.Contacts = contactStep.get();
  steps.TimeTables = scheduleStep.get();
  steps.Runner = runner.get();
  return steps;
}

void EngineStack::ReleaseCueParts() {
  contactStep.reset();
  scheduleStep.reset();
  contactScan.reset();
  schedule.reset();
  runnerOutputs.reset();
  inhibits.reset();
  cueActions.reset();
  runner.reset();
}

}  // namespace qzt
