/*
 * Steps through one cue program between a top and an end line and hands each line to the action
 * port when the program time reaches its start time. Open sets the run up, Start begins or
 * restarts it, RunnerStep moves it on according to its clock, and Close ends it. Times are in
 * 1/100 s: internal and trigger runs add counted ticks to a start offset, while time-code runs
 * take the time from the time-code device. NextCue and LastCue carry the position between the
 * methods, and a NextCue of -1 means that nothing is left to fire. Cue actions can call back into
 * the runner while a line is being fired.
 */
#include "engine/CueRunner.h"

namespace qzt {
namespace {
// The runner counts engine ticks of 20 ms.
constexpr int32_t kRunnerTicksPerSecond = 50;
}  // namespace

CueRunner::CueRunner(ShowData& data, Composition& parts, EngineMailbox& mailbox)
    : data_(data), parts_(parts), mailbox_(mailbox) {}

LastRunParams CueRunner::LastManualRun() const {
  return LastRunParams{static_cast<int16_t>(saved_.Program), static_cast<int16_t>(saved_.TopCue),
                       static_cast<int16_t>(saved_.EndCue), static_cast<int16_t>(saved_.Mode)};
}

// ---------------------------------------------------------------- program structure

int CueRunner::CueCountOf(int program) const {
  // An out-of-range program counts as empty, so callers that compute the end line as count - 1 get
  // -1.
  if (program < 0 || program >= kCuePrograms) return 0;
  return data_.CueProgramSize(program);
}

int CueRunner::NextCue(int program, int index, int end) const {
  if (program < 0 || program >= kCueLineArrays || index < 0) return -1;
  if (index >= end || index + 1 >= data_.Cues.MaxCues) return -1;
  if (data_.Cues.Lines[program][index + 1].Type == CueTypeEmpty) return -1;
  return index + 1;
}

// The search includes `index` itself and stops at the run's EndCue, so EndCue has to be settled
// first. A negative index gives -1, which lets TriggerStep pass in the result of NextCue
// unchecked.
int CueRunner::NextPlayable(int program, int index) const {
  if (program < 0 || program >= kCueLineArrays || index < 0) return -1;
  for (int i = index; i <= s_.EndCue && i < data_.Cues.MaxCues; ++i) {
    int16_t type = data_.Cues.Lines[program][i].Type;
    if (type == CueTypeEmpty) return -1;
    if (type != CueTypeComment) return i;
  }
  return -1;
}

// Both ends are included. A `to` that is negative or beyond the array means up to the last line,
// and an empty line ends the search early.
bool CueRunner::HasTriggerSeparator(int program, int from, int to) const {
  if (program < 0 || program >= kCueLineArrays || from < 0) return false;
  int last = (to < 0 || to >= data_.Cues.MaxCues) ? data_.Cues.MaxCues - 1 : to;
  for (int i = from; i <= last; ++i) {
    int16_t type = data_.Cues.Lines[program][i].Type;
    if (type == CueTypeEmpty) return false;
    if (type == CueTypeTriggerSeparator) return true;
  }
  return false;
}

int CueRunner::FindCue(int program, uint32_t cueNoTenths) const {
  if (program < 0 || program >= kCuePrograms) return -1;
  return data_.FindCueLine(program, cueNoTenths);
}

uint32_t CueRunner::CueTime(int program, int index) const {
  if (program < 0 || program >= kCueLineArrays || index < 0 || index >= kCueLinesMax) return 0;
  return data_.Cues.Lines[program][index].StartTime;
}

int32_t CueRunner::TopTime() const {
  return s_.TopCue == 0 ? 0 : static_cast<int32_t>(CueTime(s_.Program, s_.TopCue));
}

// Firing the end cue is not enough: fades, sounds, the recorder and serial waits must have
// finished too, so a repeat does not begin over them. A run without lines has LastCue and EndCue
// both at -1 and passes the first test at once.
bool CueRunner::ProgramOver() const {
  if (s_.LastCue != s_.EndCue || s_.NextCue != -1) return false;
  if (!parts_.FadesIdle()) return false;
  if (outputs_ &&
      (outputs_->SoundsPlaying() || outputs_->RecorderPlaying() || outputs_->SerialBusy()))
    return false;
  return true;
}

// ---------------------------------------------------------------- counting

void CueRunner::StartCounting() {
  s_.Paused = false;
  // Ticks count from StartOffset, so a caller that wants a new start time has to set the offset
  // itself.
  s_.Elapsed = 0;
  s_.Counting = true;
}

void CueRunner::StopCounting() {
  s_.Counting = false;
  s_.Paused = false;
}

void CueRunner::AddElapsedTicks(int ticks) {
  if (s_.Counting && !s_.Paused) s_.Elapsed += ticks;
}

int32_t CueRunner::ComputeCurrentTime() {
  if (s_.Counting && !s_.Paused) {
    // One tick adds 2/100 s: offset 1000 and 75 ticks give 1000 + 7500 / 50 = 1150. Multiplying
    // first keeps the integer division exact.
    s_.CurrentTime = s_.StartOffset + (s_.Elapsed * 100) / kRunnerTicksPerSecond;
  } else if (s_.Paused) {
    s_.CurrentTime = s_.StartOffset;
  }
  int32_t position = 0;
  s_.SyncDriven = outputs_ && outputs_->SyncSoundPosition(position);
  // The position of a synchronised sound replaces the counted time. Ticks go on adding up
  // meanwhile, and the count applies again once no position is reported.
  if (s_.SyncDriven) s_.CurrentTime = position;
  return s_.CurrentTime;
}

void CueRunner::StartCaptureClock(int32_t offset) {
  s_.StartOffset = offset;
  StartCounting();
}

// Unlike ComputeCurrentTime this changes no state and ignores synchronised sounds.
int32_t CueRunner::CaptureTime() const {
  if (s_.Paused || !s_.Counting) return s_.StartOffset;
  return s_.StartOffset + (s_.Elapsed * 100) / kRunnerTicksPerSecond;
}

void CueRunner::HoldCaptureClock(int32_t held) {
  s_.StartOffset = held;
  s_.Counting = false;
  s_.Paused = true;
}

void CueRunner::ResumeCaptureClock() {
  s_.Paused = false;
  s_.Elapsed = 0;
  s_.Counting = true;
}

void CueRunner::Pause() {
  if (!s_.Started || s_.Clock != ClockInternal) return;
  // The time has to be computed while Counting is still set, or the ticks since the last
  // computation would be lost. The result becomes the new offset: offset 0 and 100 ticks freeze at
  // 200.
  s_.StartOffset = ComputeCurrentTime();
  s_.Counting = false;
  s_.Paused = true;
  if (sound_) sound_->RequestPause();
}

// Works for the internal clock alone; a trigger run held at a separator goes on through
// TriggerStep.
void CueRunner::Resume() {
  if (!s_.Paused || s_.Clock != ClockInternal) return;
  s_.Paused = false;
  // Pause has already moved the counted ticks into StartOffset, so keeping them here would count
  // them twice.
  s_.Elapsed = 0;
  s_.Counting = true;
  if (sound_) sound_->RequestResume();
}

// ---------------------------------------------------------------- opening and closing

bool CueRunner::Open(int32_t clock, int32_t kind) {
  if (open_) return false;
  open_ = true;
  s_.Clock = clock;
  s_.Kind = kind;
  StopCounting();
  s_.Locked = false;
  framelessCycles_ = 0;
  timecodeEventCounter_ = 0;

  if (kind == RunKindManual) {
    // The saved top and end are used only when the state already stands on the saved program.
    // Otherwise the run covers the whole saved program: with 10 lines, top 0 and end 9.
    if (saved_.Program == s_.Program) {
      s_.TopCue = saved_.TopCue;
      s_.EndCue = saved_.EndCue;
    } else {
      s_.Program = saved_.Program;
      s_.TopCue = 0;
      s_.EndCue = CueCountOf(s_.Program) - 1;
    }
    s_.Mode = saved_.Mode;
  }

  s_.LastCue = -1;
  s_.Started = false;
  bool programValid = s_.Program >= 0 && s_.Program < kCuePrograms;
  if (programValid) {
    s_.CueCount = CueCountOf(s_.Program);
    if (sound_) sound_->RequestOpenProgram(s_.Program);
  } else {
    s_.CueCount = 0;
  }
  // Needs CueCount, and must come before NextCue is chosen because NextPlayable searches only up
  // to EndCue.
  ClampRunLines();
  s_.NextCue = (programValid && s_.CueCount > 0)
                   ? (clock == ClockTrigger ? NextPlayable(s_.Program, s_.TopCue) : s_.TopCue)
                   : -1;

  switch (clock) {
    case ClockInternal:
    case ClockTrigger:
      // The mode may come from a run on another clock. One that does not fit falls back, so a
      // saved generator mode becomes a single run here.
      if (s_.Mode != RunRepeat) s_.Mode = RunOnce;
      if (clock == ClockInternal) {
        s_.StartOffset = 0;
        s_.CurrentTime = TopTime();
      }
      break;
    case ClockTimecode:
      // The mode must be settled before GeneratingTimecode is asked, since that reads it to tell
      // generating from reading.
      if (s_.Mode != RunGenOnce && s_.Mode != RunGenRepeat) s_.Mode = RunTcRead;
      if (GeneratingTimecode() && timecode_) timecode_->SetGeneratorTime(TopTime());
      break;
    default:
      break;
  }

  if (kind == RunKindManual) {
    mailbox_.AcceptInputs = true;
    return true;
  }

  // Automatic runs start at once.
  switch (clock) {
    case ClockTrigger:
      mailbox_.AcceptInputs = true;
      break;
    case ClockTimecode:
      if (timecode_) {
        if (GeneratingTimecode()) {
          timecode_->SetGeneratorTime(TopTime());
          timecode_->StartGenerator();
        } else {
          timecode_->StartReading();
        }
      }
      mailbox_.AcceptInputs = true;
      break;
    case ClockInternal:
      s_.StartOffset = TopTime();
      StartCounting();
      // Time code is read beside the internal clock so that TestTimecodeEvent can notice when it
      // appears.
      if (timecode_) timecode_->StartReading();
      if (kind != RunKindStartUp) mailbox_.AcceptInputs = true;
      mailbox_.AcceptTimecode = true;
      break;
    default:
      break;
  }
  s_.Started = true;
  return true;
}

// Top and end come from stored rows and records that may hold anything: the run only ever
// sees lines of the program (top 0..last, end top..last), so its end is always reached.
// Without a line both stay outside it (top 0, end -1) and the run is over at once.
void CueRunner::ClampRunLines() {
  // With 10 lines, top 12 and end 20 become 0 and 9, and top 4 and end 2 become 0 and 2. An end of
  // -1 becomes 0, so only the first line runs.
  const int32_t last = s_.CueCount - 1;
  if (s_.EndCue > last) s_.EndCue = last;
  if (s_.TopCue > s_.EndCue) s_.TopCue = 0;
  if (s_.TopCue < 0) s_.TopCue = 0;
  if (s_.EndCue < s_.TopCue) s_.EndCue = last < 0 ? -1 : s_.TopCue;
}

bool CueRunner::Start() {
  if (s_.TopCue > s_.EndCue) return false;
  bool programValid = s_.Program >= 0 && s_.Program < kCuePrograms && s_.CueCount > 0;
  switch (s_.Clock) {
    case ClockTrigger:
      // Only the position is set; nothing fires or counts until TriggerStep.
      s_.NextCue = programValid ? NextPlayable(s_.Program, s_.TopCue) : -1;
      break;
    case ClockTimecode:
      if (GeneratingTimecode()) {
        if (timecode_) timecode_->StopGenerator();
        s_.NextCue = programValid ? s_.TopCue : -1;
        if (timecode_) {
          timecode_->SetGeneratorTime(TopTime());
          timecode_->StartGenerator();
        }
      } else if (timecode_) {
        timecode_->StopReading();
        timecode_->StartReading();
        // Unlocking makes StepTcRead find the next line afresh from the incoming code.
        s_.Locked = false;
      }
      break;
    case ClockInternal:
      StopCounting();
      s_.NextCue = programValid ? s_.TopCue : -1;
      s_.LastCue = -1;
      s_.StartOffset = TopTime();
      StartCounting();
      if (sound_) sound_->RequestResync(ComputeCurrentTime());
      break;
    default:
      break;
  }
  s_.Started = true;
  return true;
}

bool CueRunner::Close() {
  if (!open_) return false;
  switch (s_.Clock) {
    case ClockTrigger:
      StopCounting();
      break;
    case ClockTimecode:
      if (timecode_) {
        // GeneratingTimecode depends on Clock, so the device has to be stopped before Clock is
        // reset below.
        if (GeneratingTimecode())
          timecode_->StopGenerator();
        else
          timecode_->StopReading();
      }
      break;
    case ClockInternal:
      StopCounting();
      if (timecode_) timecode_->StopReading();
      break;
    default:
      StopCounting();
      break;
  }
  if (sound_) sound_->RequestStopAll();
  // Must be tested before Kind is cleared.
  if (s_.Kind == RunKindManual) {
    saved_.Program = s_.Program;
    saved_.TopCue = s_.TopCue;
    saved_.EndCue = s_.EndCue;
    saved_.Mode = s_.Mode;
  }
  s_.Started = false;
  s_.Clock = ClockNone;
  s_.Kind = RunKindNone;
  mailbox_.AcceptInputs = false;
  mailbox_.AcceptTimecode = false;
  open_ = false;
  return true;
}

// An out-of-range number changes nothing, and running sounds go on. For an empty program the end
// and next cue both become -1.
void CueRunner::SelectProgram(int program) {
  if (program < 0 || program >= kCuePrograms) return;
  if (sound_) sound_->RequestStopAll();
  s_.Program = program;
  saved_.Program = program;
  s_.CueCount = CueCountOf(program);
  s_.TopCue = 0;
  s_.EndCue = s_.CueCount - 1;
  s_.NextCue = s_.CueCount > 0 ? 0 : -1;
  s_.LastCue = -1;
  s_.CurrentTime = 0;
  if (sound_) sound_->RequestOpenProgram(program);
}

// Cue 12.5 is asked for as 125. The top is not compared with the end cue here; Start refuses a top
// that lies after it.
bool CueRunner::SetTopCue(uint32_t cueNoTenths) {
  int index = FindCue(s_.Program, cueNoTenths);
  if (index < 0 || index >= s_.CueCount) return false;
  s_.TopCue = index;
  s_.NextCue = index;
  s_.CurrentTime = static_cast<int32_t>(CueTime(s_.Program, index));
  return true;
}

bool CueRunner::SetEndCue(uint32_t cueNoTenths) {
  int index = FindCue(s_.Program, cueNoTenths);
  if (index < 0 || index >= s_.CueCount) return false;
  s_.EndCue = index;
  return true;
}

// ---------------------------------------------------------------- firing

void CueRunner::FireLine(int index) {
  if (actions_) actions_->FireCue(s_.Program, index);
}

void CueRunner::FireDue(int32_t t, bool stopOnPause) {
  if (s_.Program < 0 || s_.Program >= kCuePrograms) return;
  // Several lines may fall due in one cycle: at time 500, lines at 480 and 500 both fire and one
  // at 520 waits.
  while (s_.NextCue != -1 && Line(s_.NextCue).Type != CueTypeEmpty &&
         static_cast<int64_t>(Line(s_.NextCue).StartTime) <= t) {
    // The position moves on before the line fires, so an action that pauses the run leaves NextCue
    // on the line after it.
    s_.LastCue = s_.NextCue;
    s_.NextCue = NextCue(s_.Program, s_.NextCue, s_.EndCue);
    FireLine(s_.LastCue);
    // Lines after a separator wait for the next trigger even if their time has already come.
    if (stopOnPause && s_.Paused) break;
  }
}

void CueRunner::TriggerStep() {
  if (s_.Clock != ClockTrigger || !s_.Started || s_.NextCue == -1) return;
  // This also clears the pause a separator left behind.
  StopCounting();
  if (!HasTriggerSeparator(s_.Program, s_.NextCue, s_.EndCue)) {
    s_.LastCue = s_.NextCue;
    s_.NextCue = NextPlayable(s_.Program, NextCue(s_.Program, s_.NextCue, s_.EndCue));
    // In repeat mode the next trigger returns to the top; otherwise NextCue stays -1 and further
    // triggers do nothing.
    if (s_.NextCue == -1 && s_.Mode == RunRepeat) s_.NextCue = s_.TopCue;
    FireLine(s_.LastCue);
  } else {
    // The block's clock starts at its first line's time. With lines at 300 and 450, the first is
    // due at once and the second 1.5 s later.
    s_.StartOffset = static_cast<int32_t>(CueTime(s_.Program, s_.NextCue));
    StartCounting();
    if (sound_) sound_->RequestResync(s_.StartOffset);
  }
}

// Setting Paused is what makes FireDue leave its loop, and the stored offset holds the time. False
// tells the caller that this is not a started trigger run and nothing was held.
bool CueRunner::OnTriggerSeparator() {
  if (s_.Clock != ClockTrigger || !s_.Started) return false;
  s_.StartOffset = ComputeCurrentTime();
  s_.Counting = false;
  s_.Paused = true;
  return true;
}

bool CueRunner::GeneratingTimecode() const {
  return s_.Clock == ClockTimecode && (s_.Mode == RunGenOnce || s_.Mode == RunGenRepeat);
}

bool CueRunner::GeneratorRunning() const {
  return GeneratingTimecode() && timecode_ && timecode_->GeneratorRunning();
}

bool CueRunner::IncomingCodeValid() const { return timecode_ && timecode_->Valid(); }

// ---------------------------------------------------------------- the engine cycle

void CueRunner::RunnerStep(const EngineCycle&) {
  if (!open_) return;
  switch (s_.Clock) {
    case ClockInternal:
      StepInternal();
      break;
    case ClockTrigger:
      StepTrigger();
      break;
    case ClockTimecode:
      if (GeneratingTimecode())
        StepGenerator();
      else
        StepTcRead();
      break;
    default:
      break;
  }
}

void CueRunner::EndRun() {
  int request = RequestNone;
  switch (s_.Kind) {
    case RunKindStartUp:
      request = RequestStartUpFinished;
      break;
    case RunKindTimeTable:
    case RunKindRemote:
      request = (annualMode_ && annualMode_()) ? RequestAnnualRunFinished : RequestRunFinished;
      break;
    default:
      break;  // the run stays on its screen, Over
  }
  // While the mailbox holds another request the run goes on counting, over, and the next
  // cycle tries again.
  if (request != RequestNone && !TryPostRequest(mailbox_, request)) return;
  StopCounting();
  if (request == RequestNone) return;
  // The run stays open, but without a clock RunnerStep does nothing more until Close.
  s_.Kind = RunKindNone;
  s_.Clock = ClockNone;
}

void CueRunner::StepInternal() {
  if (!s_.Counting) return;
  int32_t t = ComputeCurrentTime();
  if (s_.Kind != RunKindStartUp && s_.Kind != RunKindManual) TestTimecodeEvent();
  // Tested before firing, so the cycle that finds the program over fires nothing; a repeat fires
  // its first line in a later cycle.
  if (ProgramOver()) {
    if (s_.Mode == RunRepeat) {
      s_.StartOffset = TopTime();
      s_.NextCue = s_.TopCue;
      StartCounting();
      s_.CurrentTime = s_.StartOffset;
      if (sound_) sound_->RequestResync(s_.StartOffset);
    } else {
      EndRun();
    }
    return;
  }
  FireDue(t, false);
}

void CueRunner::StepTrigger() {
  if (!s_.Counting) return;
  int32_t t = ComputeCurrentTime();
  FireDue(t, true);
  // When the end cue is itself the separator, NextCue is -1 and TriggerStep would ignore the next
  // trigger. Going back to the top keeps a repeating run alive.
  if (s_.Paused && s_.LastCue == s_.EndCue && s_.NextCue == -1 && s_.Mode == RunRepeat)
    s_.NextCue = s_.TopCue;
}

void CueRunner::StepGenerator() {
  if (!timecode_ || !timecode_->GeneratorRunning()) return;
  int32_t t = static_cast<int32_t>(timecode_->GeneratorTime());
  s_.CurrentTime = t;
  if (!ProgramOver()) {
    FireDue(t, false);
    return;
  }
  // A single generator run reports its end through the ProgramEnded flag, not through a request as
  // EndRun does.
  if (s_.Mode == RunGenOnce) {
    timecode_->StopGenerator();
    mailbox_.ProgramEnded = true;
    mailbox_.Posted();
  } else {
    s_.NextCue = s_.TopCue;
    timecode_->SetGeneratorTime(TopTime());
    timecode_->StartGenerator();
  }
}

// Chooses the first line at or after the code and skips earlier ones without firing them. With
// lines at 100, 200 and 300, code 150 selects the line at 200. If that line lies past the end cue,
// or none is found, the run stays unlocked.
void CueRunner::LocateForTimecode(uint32_t tc) {
  for (int i = 0; i < s_.CueCount; ++i) {
    const CueLine& line = Line(i);
    if (line.Type == CueTypeEmpty) break;
    if (line.StartTime >= tc) {
      if (i <= s_.EndCue) {
        s_.NextCue = i;
        s_.Locked = true;
      } else {
        s_.Locked = false;
      }
      return;
    }
  }
  s_.Locked = false;
}

void CueRunner::StepTcRead() {
  if (!timecode_ || s_.Program < 0 || s_.Program >= kCuePrograms) return;
  // The counter stops one past kTimecodeLostCycles, so MarkLost is called once per gap, in the
  // 50th cycle without a frame. A new frame sets it back to 0.
  if (timecode_->ReadingActive()) {
    if (timecode_->TakeNewFrame()) {
      framelessCycles_ = 0;
    } else if (framelessCycles_ <= kTimecodeLostCycles && ++framelessCycles_ > kTimecodeLostCycles) {
      timecode_->MarkLost();
    }
    // The time-code response ends with its code; the post is tried until the mailbox takes it.
    if (framelessCycles_ > kTimecodeLostCycles && data_.Events.Entries[0].State == 3)
      TryPostRequest(mailbox_, RequestTimecodeLost);
  }
  uint32_t tc = timecode_->Time();
  // After a jump the position is searched again, so FireDue does not fire every line passed over.
  if (timecode_->TakeJump()) LocateForTimecode(tc);
  if (!timecode_->Valid()) return;
  s_.CurrentTime = static_cast<int32_t>(tc);
  if (!s_.Locked) {
    // At or past the end cue's time there is nothing to locate; the run waits unlocked until the
    // code is earlier.
    if (s_.EndCue >= 0 && CueTime(s_.Program, s_.EndCue) <= tc) return;
    LocateForTimecode(tc);
    return;
  }
  if (!ProgramOver()) {
    FireDue(static_cast<int32_t>(tc), false);
  } else if (CueTime(s_.Program, s_.EndCue) > tc) {
    // Code that has gone back before the end cue's time lets a finished run play again without a
    // new Start.
    LocateForTimecode(tc);
  }
}

void CueRunner::TestTimecodeEvent() {
  const EventEntry& entry = data_.Events.Entries[0];
  // The response counts as configured when it names a program or has at least one non-zero contact
  // entry.
  bool configured = entry.Program != -1;
  for (uint8_t c : entry.Contacts) configured = configured || c != 0;
  if (!configured || !mailbox_.AcceptTimecode || !timecode_ || !timecode_->Valid()) {
    timecodeEventCounter_ = 0;
    return;
  }
  if (timecodeEventCounter_ < kTimecodeEventCycles) ++timecodeEventCounter_;
  // Once the code has run long enough: posted once per appearance, tried every cycle until the
  // mailbox takes it.
  if (timecodeEventCounter_ != kTimecodeEventCycles) return;
  if (!TryPostRequest(mailbox_, RequestTimecodeAppeared)) return;
  data_.Events.Entries[0].State = 2;
  // The counter goes to 12, past both tests above, so nothing more is posted until a failed
  // condition at the top sets it back to 0.
  ++timecodeEventCounter_;
}

}  // namespace qzt
