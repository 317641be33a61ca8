#pragma once
// The engine and what its 20 ms cycle runs: the show data, the mailbox between the engine and
// the main thread, the engine clock, the cue runner with its cue actions and outputs, the
// time-table schedule, the contact scan and the steps that put the last two on the cycle.
//
// The parts drive devices that are made between them (the cue actions send MIDI, the runner's
// outputs ask the sound player), so the application builds the stack in steps, in this order:
// BuildCore, BuildCueActions, BuildRunnerOutputs, BuildSchedule. At the end it releases the
// cue parts (ReleaseCueParts) before the venue devices they drive, and the core (data,
// mailbox, clock, engine, sound requests) after them, with the stack.
#include <memory>
#include <string>

#include "app/EngineAdapters.h"
#include "engine/ContactScan.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Devices.h"
#include "engine/Engine.h"
#include "engine/EngineClock.h"
#include "engine/Requests.h"
#include "engine/TimeTableSchedule.h"
#include "showdata/ShowData.h"

namespace qzt {

struct EngineStack {
  // The core: built first, released last, in the reverse of this order.
  std::unique_ptr<ShowData> data;
  EngineMailbox mailbox;
  SystemEngineClock clock;
  std::unique_ptr<Engine> engine;
  SoundRequests soundRequests;
  // The cue parts.
  std::unique_ptr<CueRunner> runner;
  std::unique_ptr<CueActions> cueActions;
  std::unique_ptr<CueActionInhibits> inhibits;
  std::unique_ptr<CueActionOutputs> runnerOutputs;
  std::unique_ptr<TimeTableSchedule> schedule;
  std::unique_ptr<ContactScan> contactScan;
  std::unique_ptr<ScheduleStep> scheduleStep;
  std::unique_ptr<ContactScanStep> contactStep;

  // The show data, the engine and the runner; the cycle runs once the Art-Net node starts.
  void BuildCore(int chaseParts);
  // The cue actions on the venue devices and the MIDI in `devices`; they reach the sounds
  // through the sound requests and the runner as the stack's own.
  void BuildCueActions(CueDevices devices, const std::string& dataFolder);
  // What decides whether a program is over, and the runner's wiring to the cue actions.
  void BuildRunnerOutputs(const DmxRecorderControl* recorder, const SoundPlayer* sound);
  // The schedule and the contact scan with their steps.
  void BuildSchedule(ContactInputPort* contacts);
  // The cycle's steps of this stack (contacts, time tables, runner); the caller adds the time
  // code and the sound.
  EngineStepSet Steps() const;
  // The cue parts, steps first, in the reverse of their building order.
  void ReleaseCueParts();
};

}  // namespace qzt
