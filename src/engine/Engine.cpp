/*
 * Runs the playback cycle and lets other threads change the lighting state between cycles. Each
 * cycle takes in time code, wall time and contacts, lets time tables and the runner start things,
 * then composes the output for the ticks that have passed and services the cue devices. Tick
 * counting and frame counting share lastTick_, so either kind of cycle continues where the
 * previous one ended. The entry points take the same mutex and hand their work to the composition
 * or the cue actions.
 */
#include "engine/Engine.h"

#include "engine/Calendar.h"

#include <cmath>

namespace qzt {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds towards minus infinity where plain division rounds towards zero. One millisecond before
// 1970 thus falls on day -1 at 86399999 ms, not on day 0 with a negative time.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

WallTime WallTimeFromLocalMs(int64_t localMs) {
  const int64_t days = FloorDiv(localMs, kMsPerDay);
  const int64_t msOfDay = localMs - days * kMsPerDay;
  // Days since 1970-01-01 to a Gregorian date (era-based civil calendar arithmetic).
  const int64_t z = days + 719468;
  // An era is 400 years or 146097 days, and its years begin in March so that a leap day comes
  // last. For 1970-01-01, z = 719468 gives era 4, doe 135080, yoe 369 and doy 306.
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March = 0, so January and February are 10 and 11 and belong to the next
  // calendar year. Day 306 gives mp 10, hence January 1, and the year 369 + 1600 + 1 = 1970.
  const int64_t mp = (5 * doy + 2) / 153;
  WallTime t;
  t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.Year = static_cast<int>(yoe + era * 400 + (t.Month <= 2 ? 1 : 0));
  const int64_t seconds = msOfDay / 1000;
  t.Hour = static_cast<int>(seconds / 3600);
  t.Minute = static_cast<int>(seconds / 60 % 60);
  t.Second = static_cast<int>(seconds % 60);
  t.Weekday = Weekday(t.Year, t.Month, t.Day);
  return t;
}

int64_t LocalMsFromWallTime(const WallTime& time) {
  const int64_t days = JulianDayNumber(time.Year, time.Month, time.Day) -
                       JulianDayNumber(1970, 1, 1);
  return ((days * 24 + time.Hour) * 60 + time.Minute) * 60000 + time.Second * 1000;
}

// The mailbox and clock are kept by reference and must outlive the engine.
Engine::Engine(const ShowData& data, EngineMailbox& mailbox, EngineClock& clock,
               int chasePartCount)
    : mailbox_(mailbox),
      clock_(clock),
      composition_(data, chasePartCount),
      timeBaseMs_(clock.MonotonicMs()) {}

// ---------------------------------------------------------------- wiring

void Engine::SetSteps(const EngineStepSet& steps) {
  // Taking the cycle's mutex means the steps change only between cycles; once this returns, no
  // cycle is still using the old set.
  std::lock_guard<std::mutex> lock(mutex_);
  steps_ = steps;
}

void Engine::SetCueActions(CueActionPort* actions) {
  std::lock_guard<std::mutex> lock(mutex_);
  cueActions_ = actions;
}

void Engine::SetRecorder(Recorder* recorder) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.SetRecorder(recorder);
}

void Engine::SetRandomSource(ChaseRandomSource* source) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.SetRandomSource(source);
}

void Engine::SetChasePartCount(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.SetChasePartCount(count);
}

// ---------------------------------------------------------------- the cycle

int64_t Engine::StartTicks() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Base and count are reset together. An old lastTick_ against the new base would make the next
  // tick difference negative, and frames would count as 0 until they passed it.
  timeBaseMs_ = clock_.MonotonicMs();
  lastTick_ = 0;
  return timeBaseMs_;
}

WallTime Engine::ReadWallTime() {
  int64_t ms = clock_.LocalWallMs();
  // The offset is a fraction of days, so 0.5 adds 43200000 ms. Rounding recovers whole
  // milliseconds from the floating-point product.
  if (debugTimeActive_) ms += std::llround(debugTimeOffsetDays_ * kMsPerDay);
  const int64_t second = FloorDiv(ms, 1000);
  // Testing for a different second, not a later one, also refreshes the breakdown when the clock
  // or the debug offset moves backwards.
  if (second != wallSecond_) {
    wallSecond_ = second;
    wallTime_ = WallTimeFromLocalMs(ms);
  }
  return wallTime_;
}

int Engine::ElapsedTicks() {
  // Ticks are counted from the fixed base, so fractions are not lost between cycles: cycles at 39
  // ms and 65 ms see ticks 1 and 3, and so cover 1 and 2 ticks.
  const int64_t tick = (clock_.MonotonicMs() - timeBaseMs_) / kEngineTickMs;
  const int64_t elapsed = tick - lastTick_;
  lastTick_ = tick;
  return static_cast<int>(elapsed);
}

int Engine::ElapsedFrames(int64_t frame) {
  // A repeated or earlier frame covers no time and leaves lastTick_ alone, so time already played
  // is not counted again. After frame 10, frame 12 covers 2.
  if (frame <= lastTick_) return 0;
  const int64_t elapsed = frame - lastTick_;
  lastTick_ = frame;
  return static_cast<int>(elapsed);
}

void Engine::EngineFrame(uint8_t* out) { Cycle(out, std::nullopt); }

void Engine::EngineFrame(uint8_t* out, int64_t frame) { Cycle(out, frame); }

void Engine::Cycle(uint8_t* out, std::optional<int64_t> frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++cycle_.Count;

  // These steps run before the wall time is read, so cycle_.Now still holds the previous cycle's
  // value for them. The display step is left out whenever the count is a multiple of 4.
  if (steps_.Timecode != nullptr) {
    steps_.Timecode->ReceiveStep(cycle_);
    if (cycle_.Count % 4 != 0) steps_.Timecode->DisplayStep(cycle_);
    steps_.Timecode->GeneratorStep(cycle_);
  }

  cycle_.Now = ReadWallTime();

  if (steps_.Contacts != nullptr) steps_.Contacts->ScanContacts(cycle_);

  // The main thread has not yet acted on the last request: starting another row or cue
  // now could replace it.
  if (mailbox_.RunnerRequest.load() == RequestNone) {
    if (steps_.TimeTables != nullptr) steps_.TimeTables->CheckTimeTables(cycle_);
    if (steps_.Runner != nullptr) steps_.Runner->RunnerStep(cycle_);
  }

  if (steps_.Sound != nullptr) steps_.Sound->ServiceSound(cycle_);

  // The elapsed time is taken even when no program runs; otherwise a program started later would
  // be credited with the idle ticks. ProgramRunning is asked after RunnerStep and so reflects what
  // that step did.
  const int elapsed = frame ? ElapsedFrames(*frame) : ElapsedTicks();
  if (steps_.Runner != nullptr && steps_.Runner->ProgramRunning()) {
    steps_.Runner->AddElapsedTicks(elapsed);
  }

  composition_.ComposeFrame(out, elapsed);

  // Outputs are serviced after composing in each cycle, even one that covers no ticks.
  if (cueActions_ != nullptr) cueActions_->ServiceOutputs();
}

void Engine::TakeInput(const uint8_t* levels) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.TakeInput(levels);
}

// ---------------------------------------------------------------- entry points

void Engine::StartScene(PartLetter part, int scene1, int scene2, int scene3, int fadeTicks,
                        CurveCode curve) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.StartScene(part, scene1, scene2, scene3, fadeTicks, curve);
}

void Engine::SetSceneLevels(PartLetter part, const LevelFrame& levels) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.SetSceneLevels(part, levels);
}

void Engine::StartChase(PartLetter part, int chase, int partFadeTicks, CurveCode partCurve,
                        int stepTicks, int crossTicks, CurveCode stepCurve, int32_t mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.StartChase(part, chase, partFadeTicks, partCurve, stepTicks, crossTicks,
                          stepCurve, mode);
}

void Engine::Blackout() {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.Blackout();
  // Still under the lock, so no cycle can run between the parts going dark and the devices
  // following.
  if (cueActions_ != nullptr) cueActions_->BlackoutDevices();
}

void Engine::FireCue(int program, int line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cueActions_ != nullptr) cueActions_->FireCue(program, line);
}

void Engine::WriteRemoteLevels(int first, const uint8_t* levels, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.WriteRemoteLevels(first, levels, count);
}

void Engine::FillRemoteLevels(int first, int last, const uint8_t* levels, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  composition_.FillRemoteLevels(first, last, levels, count);
}

bool Engine::FadesIdle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return composition_.FadesIdle();
}

void Engine::SetDebugTime(bool active, double offsetDays) {
  std::lock_guard<std::mutex> lock(mutex_);
  debugTimeActive_ = active;
  debugTimeOffsetDays_ = active ? offsetDays : 0.0;
}

void Engine::SetDebugTimeTo(const WallTime& moment) {
  std::lock_guard<std::mutex> lock(mutex_);
  debugTimeActive_ = true;
  // A moment 12 hours ahead is stored as 0.5 days, which ReadWallTime turns back into
  // milliseconds. LastWallTime shows the change only after the next cycle.
  debugTimeOffsetDays_ =
      static_cast<double>(LocalMsFromWallTime(moment) - clock_.LocalWallMs()) / kMsPerDay;
}

void Engine::CopyLevels(LevelSource which, LevelFrame& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Copying under the lock keeps a cycle from changing the levels halfway through the copy.
  switch (which) {
    case LevelSource::Control: out = composition_.ControlLevels(); break;
    case LevelSource::Output: out = composition_.OutputLevels(); break;
    case LevelSource::Input: out = composition_.InputLevels(); break;
    case LevelSource::Remote: out = composition_.RemoteLevels(); break;
    case LevelSource::Recorder: out = composition_.RecorderLevels(); break;
  }
}

void Engine::CopyPartStates(ScenePart* scenes, ChasePart* chases) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One lock spans all parts, so the scene and chase states belong to the same moment. Both arrays
  // must have room for kParts entries.
  for (int i = 0; i < kParts; ++i) {
    scenes[i] = composition_.SceneState(i);
    chases[i] = composition_.ChaseState(i);
  }
}

WallTime Engine::LastWallTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cycle_.Now;
}

}  // namespace qzt
