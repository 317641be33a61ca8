#pragma once
// The steps of the engine cycle that other parts of the engine and the devices provide.
// Each is optional: the engine skips a step whose service has not been set (nullptr).
// All of them are called on the engine thread with the engine mutex held; an implementation
// never locks the engine again and never waits on another thread.
#include <cstdint>

#include "engine/Calendar.h"

namespace qzt {

// Local date and time of the current cycle (debug offset included), in whole seconds.
using WallTime = LocalDateTime;

// What every step of one cycle may read.
struct EngineCycle {
  uint32_t Count = 0;  // cycles since start, counting this one from 1
  WallTime Now;
};

// Time code: reader, display and generator.
class TimecodeService {
 public:
  virtual ~TimecodeService() = default;
  virtual void ReceiveStep(const EngineCycle& cycle) = 0;
  // Called in three cycles out of four (cycle count not divisible by 4).
  virtual void DisplayStep(const EngineCycle& cycle) = 0;
  virtual void GeneratorStep(const EngineCycle& cycle) = 0;
};

// Scans the contact inputs and marks external events.
class ContactScanner {
 public:
  virtual ~ContactScanner() = default;
  virtual void ScanContacts(const EngineCycle& cycle) = 0;
};

// Time tables and the annual timer.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void CheckTimeTables(const EngineCycle& cycle) = 0;
};

// The cue program runner.
class RunnerStepper {
 public:
  virtual ~RunnerStepper() = default;
  // Compares the program time with the cue times and fires the due cues.
  virtual void RunnerStep(const EngineCycle& cycle) = 0;
  virtual bool ProgramRunning() const = 0;
  // Engine ticks elapsed in this cycle; called only while a program runs.
  virtual void AddElapsedTicks(int ticks) = 0;
};

// The sound player.
class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual void ServiceSound(const EngineCycle& cycle) = 0;
};

// The DMX recorder.
class Recorder {
 public:
  virtual ~Recorder() = default;
  // Recording or playback over `frames` engine frames (the ticks of the composed frame: one
  // for every frame of the frame loop, made-up frames included); writes the frame for the
  // output into out (512 levels).
  virtual void RecorderStep(int frames, uint8_t* out) = 0;
  // The 512 levels just received on the input port.
  virtual void FeedRecorderInput(const uint8_t* levels) = 0;
};

// The steps the app plugs in; any may be left null.
struct EngineStepSet {
  TimecodeService* Timecode = nullptr;
  ContactScanner* Contacts = nullptr;
  Scheduler* TimeTables = nullptr;
  RunnerStepper* Runner = nullptr;
  SoundService* Sound = nullptr;
};

}  // namespace qzt
