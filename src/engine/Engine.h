#pragma once
// The engine: the lighting state and the 20 ms cycle that drives everything played back.
// One mutex guards the part state, the cycle steps and everything EngineFrame touches.
// Every public member function locks it once (except where noted); code that already runs
// inside the cycle (cue actions, the runner) works on Parts() directly and never calls these
// entry points: the mutex is not recursive.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/Composition.h"
#include "engine/CueActionPort.h"
#include "engine/EngineClock.h"
#include "engine/EngineSteps.h"
#include "engine/Requests.h"
#include "showdata/ShowData.h"

namespace qzt {

// Duration of one engine tick: all fade, step and cross times count these.
constexpr int kEngineTickMs = 20;
constexpr int kTicksPerSecond = 1000 / kEngineTickMs;

class Engine {
 public:
  // The clock's current monotonic time becomes the time base of the ticks.
  Engine(const ShowData& data, EngineMailbox& mailbox, EngineClock& clock, int chasePartCount);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- wiring by the app; each service may be null (absent) ---
  void SetSteps(const EngineStepSet& steps);
  void SetCueActions(CueActionPort* actions);
  void SetRecorder(Recorder* recorder);
  void SetRandomSource(ChaseRandomSource* source);
  void SetChasePartCount(int count);

  // The clock's current monotonic time becomes tick 0 again (call when the cycle starts);
  // returns it, so that the caller can start its frames on the same grid.
  int64_t StartTicks();

  // --- the Art-Net thread ---
  // One engine cycle; writes the 512 bytes of out when a frame is composed. It covers the
  // ticks of the engine clock since the previous cycle.
  void EngineFrame(uint8_t* out);
  // The cycle of frame `frame` of the frame loop, whose grid starts at the tick 0 that
  // StartTicks() returned (frame k is due at tick k): it covers the frames since the previous
  // cycle. So a frame the loop makes up after a stall composes a tick of its own, and the
  // recorder records and plays one frame in it, instead of repeating the late frame.
  void EngineFrame(uint8_t* out, int64_t frame);
  // The 512 levels received on the input port.
  void TakeInput(const uint8_t* levels);

  // --- entry points for every thread ---
  void StartScene(PartLetter part, int scene1, int scene2, int scene3, int fadeTicks,
                  CurveCode curve);
  void StartChase(PartLetter part, int chase, int partFadeTicks, CurveCode partCurve,
                  int stepTicks, int crossTicks, CurveCode stepCurve, int32_t mode);
  // A scene part shows these levels at once (see Composition::SetSceneLevels).
  void SetSceneLevels(PartLetter part, const LevelFrame& levels);
  // Parts dark, remote levels cleared, then the device half through the cue actions.
  void Blackout();
  // Performs one cue line through the cue actions; nothing when none are set.
  void FireCue(int program, int line);
  void WriteRemoteLevels(int first, const uint8_t* levels, int count);
  void FillRemoteLevels(int first, int last, const uint8_t* levels, int count);
  bool FadesIdle();

  // The wall clock of the cycle runs offsetDays ahead of local time while active.
  void SetDebugTime(bool active, double offsetDays);
  // Switches the debug offset on so that the wall clock reads `moment` now and runs on from
  // there. The offset is taken between two local times, so a daylight-saving change between
  // now and `moment` does not shift it.
  void SetDebugTimeTo(const WallTime& moment);

  enum class LevelSource { Control, Output, Input, Remote, Recorder };
  void CopyLevels(LevelSource which, LevelFrame& out);
  // kParts entries each.
  void CopyPartStates(ScenePart* scenes, ChasePart* chases);
  // The wall time read by the last cycle.
  WallTime LastWallTime();

  // Lock-free flags (atomics).
  void SetOutputHold(bool hold) { composition_.OutputHold = hold; }
  void ToggleOutputHold() { composition_.OutputHold = !composition_.OutputHold; }
  bool OutputHold() const { return composition_.OutputHold; }
  // Whether the input port receives a universe now (a source that went silent is not);
  // set by the network node's thread after each frame.
  void SetInputReceived(bool received) { inputReceived_ = received; }
  bool InputReceived() const { return inputReceived_; }
  // Suspends composition, e.g. while the program closes.
  void SetOutputBusy(bool busy) { composition_.OutputBusy = busy; }

  // Runs f(Composition&) with the mutex held, for a caller outside the cycle that needs
  // several changes to appear at once (an editor rewriting a chase the engine may play).
  template <class F>
  decltype(auto) WithLock(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(composition_);
  }

  // No lock: only for code already running with the mutex held (inside EngineFrame or
  // WithLock), such as the cue actions and the runner.
  Composition& Parts() { return composition_; }

 private:
  WallTime ReadWallTime();
  int ElapsedTicks();
  int ElapsedFrames(int64_t frame);
  // The cycle of EngineFrame: over the frames up to `frame`, else over the clock's ticks.
  void Cycle(uint8_t* out, std::optional<int64_t> frame);

  std::mutex mutex_;
  EngineMailbox& mailbox_;
  EngineClock& clock_;
  Composition composition_;
  EngineStepSet steps_;
  CueActionPort* cueActions_ = nullptr;
  EngineCycle cycle_;
  int64_t timeBaseMs_;
  int64_t lastTick_ = 0;
  bool debugTimeActive_ = false;
  // The last breakdown of the wall time and the second it is of: it keeps whole seconds,
  // so the cycles within one second share it.
  int64_t wallSecond_ = INT64_MIN;
  WallTime wallTime_{};
  std::atomic<bool> inputReceived_{false};
  double debugTimeOffsetDays_ = 0.0;
};

// Breaks local milliseconds since 1970-01-01 down into a WallTime (seconds kept whole).
WallTime WallTimeFromLocalMs(int64_t localMs);
// The other way: local milliseconds since 1970-01-01 of a date and time (weekday unused).
int64_t LocalMsFromWallTime(const WallTime& time);

}  // namespace qzt
