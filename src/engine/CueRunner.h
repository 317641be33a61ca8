#pragma once
// The cue program runner: plays one cue program between a top and an end cue on the
// internal clock, on incoming or generated time code, or step by step on triggers, and fires
// each cue when its time has come.
//
// Its step runs inside the engine cycle; the run screen's keys reach it on the main thread
// through Engine::WithLock. Every member function therefore expects the engine mutex held.
#include <cstdint>
#include <functional>

#include "engine/Composition.h"
#include "engine/CueActionPort.h"
#include "engine/Devices.h"
#include "engine/EngineSteps.h"
#include "engine/Requests.h"
#include "engine/RunnerDevices.h"
#include "showdata/ShowData.h"

namespace qzt {

enum ClockSource : int32_t {
  ClockNone = 0,
  ClockInternal = 1,
  ClockTimecode = 2,
  ClockTrigger = 3,
};

enum RunMode : int32_t {
  RunOnce = 0,
  RunRepeat = 1,
  RunTcRead = 2,
  RunGenOnce = 3,
  RunGenRepeat = 4,
};

enum RunKind : int32_t {
  RunKindNone = -1,
  RunKindManual = 0,
  RunKindStartUp = 1,
  RunKindTimeTable = 3,
  RunKindRemote = 4,
  RunKindTimecodeEvent = 5,
};

// Cycles without a new time-code frame after which the code counts as lost (about 1 s).
constexpr int kTimecodeLostCycles = 49;
// Cycles of valid code during an automatic run before the time-code response fires.
constexpr int kTimecodeEventCycles = 11;

struct CueRunnerState {
  int32_t Program = -1;
  int32_t TopCue = 0;
  int32_t EndCue = 0;
  int32_t Mode = RunOnce;
  int32_t Clock = ClockNone;
  int32_t Kind = RunKindNone;
  int32_t NextCue = -1;
  int32_t LastCue = -1;
  int32_t CueCount = 0;
  int32_t StartOffset = 0;  // program time (1/100 s) at which counting last (re)started
  int32_t CurrentTime = 0;  // program time shown and compared
  int32_t Elapsed = 0;      // engine ticks counted since counting started
  bool Counting = false;
  bool Paused = false;
  bool Started = false;
  bool Locked = false;  // time code: the next cue is located for the current code
  bool SyncDriven = false;  // the current time came from a synchronised sound
  int32_t DisplayMode = 0;  // 0 control levels, 1 output levels
  int32_t LevelFormat = 0;  // 0 percent, 1 0..255
};

// The last manual run, kept in the environment record.
struct SavedRun {
  int32_t Program = 0;
  int32_t TopCue = 0;
  int32_t EndCue = 0;
  int32_t Mode = 0;
};

class CueRunner final : public RunnerStepper, public RunnerHooks {
 public:
  CueRunner(ShowData& data, Composition& parts, EngineMailbox& mailbox);

  // --- wiring (any may stay null) ---
  void SetCueActions(CueActionPort* actions) { actions_ = actions; }
  void SetSoundRequests(SoundRequests* sound) { sound_ = sound; }
  void SetTimecode(RunnerTimecode* timecode) { timecode_ = timecode; }
  void SetOutputs(RunnerOutputs* outputs) { outputs_ = outputs; }
  // True while the time-table run is in annual mode: a finished run then asks for it again.
  void SetAnnualModeSource(std::function<bool()> annualMode) { annualMode_ = std::move(annualMode); }

  CueRunnerState& State() { return s_; }
  const CueRunnerState& State() const { return s_; }
  SavedRun& Saved() { return saved_; }
  // The last manual run as the ENV record keeps it (EnvironmentData::EnvSaveInputFor).
  LastRunParams LastManualRun() const;

  // --- program structure ---
  int CueCountOf(int program) const;
  int NextCue(int program, int index, int end) const;
  int NextPlayable(int program, int index) const;
  bool HasTriggerSeparator(int program, int from, int to) const;
  int FindCue(int program, uint32_t cueNoTenths) const;
  uint32_t CueTime(int program, int index) const;
  bool ProgramOver() const;

  // --- opening, starting and closing a run (the run screen's engine half) ---
  // Sets up a run on `clock`; kinds other than manual start it at once. Returns false
  // when a run is already open.
  bool Open(int32_t clock, int32_t kind);
  bool IsOpen() const { return open_; }
  // F5: false when the top cue lies after the end cue (nothing changes then).
  bool Start();
  // Closes the run; a manual run saves its program, top, end and mode.
  bool Close();
  void Pause();
  void Resume();
  // Enter in a trigger run: fires one cue, or starts the next block up to a separator.
  void TriggerStep();
  // Chooses the program before a start: top 0, end the last cue, time 0.
  void SelectProgram(int program);
  // Top or end cue by number (tenths); false for a number no cue carries.
  bool SetTopCue(uint32_t cueNoTenths);
  bool SetEndCue(uint32_t cueNoTenths);

  int32_t ComputeCurrentTime();

  // --- the cue editor's time capture: the program time counts while no run is open ---
  // Counting starts at `offset` (1/100 s).
  void StartCaptureClock(int32_t offset);
  // The capture's time: the offset plus what was counted, or the held time while paused.
  int32_t CaptureTime() const;
  // Counting stops and the time stays at `held`.
  void HoldCaptureClock(int32_t held);
  // Counting goes on from the held time.
  void ResumeCaptureClock();
  void StopCaptureClock() { StopCounting(); }
  bool CaptureClockPaused() const { return s_.Paused; }

  // --- the engine cycle ---
  void RunnerStep(const EngineCycle& cycle) override;
  bool ProgramRunning() const override { return s_.Counting && !s_.Paused; }
  void AddElapsedTicks(int ticks) override;

  // --- what the run screen shows of a time-code run ---
  // This run drives the generator and the generator runs.
  bool GeneratorRunning() const;
  // Incoming time code is valid (read and not lost).
  bool IncomingCodeValid() const;

  // --- what the cue actions ask ---
  bool GeneratingTimecode() const override;
  bool OnTriggerSeparator() override;

 private:
  void ClampRunLines();
  void StartCounting();
  void StopCounting();
  int32_t TopTime() const;
  void FireDue(int32_t t, bool stopOnPause);
  void FireLine(int index);
  void EndRun();
  void StepInternal();
  void StepTrigger();
  void StepGenerator();
  void StepTcRead();
  void LocateForTimecode(uint32_t tc);
  void TestTimecodeEvent();
  const CueLine& Line(int index) const { return data_.Cues.Lines[s_.Program][index]; }

  ShowData& data_;
  Composition& parts_;
  EngineMailbox& mailbox_;
  CueActionPort* actions_ = nullptr;
  SoundRequests* sound_ = nullptr;
  RunnerTimecode* timecode_ = nullptr;
  RunnerOutputs* outputs_ = nullptr;
  std::function<bool()> annualMode_;
  CueRunnerState s_;
  SavedRun saved_;
  bool open_ = false;
  int framelessCycles_ = 0;
  int timecodeEventCounter_ = 0;
};

}  // namespace qzt
