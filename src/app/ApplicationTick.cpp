// The main tick: requests of the engine, the start-up display and auto start, the status
// panels and the active screen's refresh.
#include "app/Application.h"
#include "app/ArtnetReport.h"
#include "app/StatusTexts.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// The tick interval while no run is counting. AtRest compares against it too, so a tick still set
// to the display interval of a run does not count as rest.
constexpr int kIdleTickMs = 60;

// Filled by position: the order must match the fields of RowRunParameters, with the clock source
// second. SetRunnerStart leaves that clock out, so callers that need it set it themselves.
RowRunParameters ParametersOf(const EventEntry& e) {
  return RowRunParameters{e.Program, e.ClockSource, e.TopLine, e.EndLine, e.RunMode};
}

// The runner's start parameters: program, top and end cue, mode (the clock stays).
void SetRunnerStart(CueRunnerState& s, const RowRunParameters& p) {
  s.Program = p.Program;
  s.TopCue = p.TopLine;
  s.EndCue = p.EndLine;
  s.Mode = p.RunMode;
}

}  // namespace

void Application::Tick() {
  // A modal question opened from inside a tick runs its own event loop, which may call Tick again.
  // The nested call returns here, so a request still being dispatched is not dispatched a second
  // time.
  if (!tickEnabled_ || ticking_) return;
  ticking_ = true;
  mainQueue_.RunQueued();

  // Only the flag leaves the lock; the timer is changed outside it. A paused run falls back to the
  // idle interval.
  bool runCounting = engine_.engine->WithLock([&](Composition&) {
    const CueRunnerState& s = engine_.runner->State();
    return engine_.runner->IsOpen() && s.Started && !s.Paused;
  });
  int interval = runCounting ? env_->DispInterval : kIdleTickMs;
  if (interval != tickInterval_) {
    tickInterval_ = interval;
    front_.host.SetTickInterval(interval);
  }
  UpdateCaption();
  // This comes before the mailbox is read, so the request posted for an ended run can be
  // dispatched in the same tick.
  HandleProgramEnded();

  // While a screen waits for the answer to a modal question (this tick then runs in the
  // question's event loop) the request waits: the screens under the question stay as they
  // are until it has closed.
  int request = screens_.modals.AnyOpen() ? RequestNone : engine_.mailbox.RunnerRequest.load();
  if (request != RequestNone) {
    // Preparing comes first because it may close the open run screen and save its start
    // parameters, before the dispatch overwrites the runner's state and opens another screen.
    PrepareForRequest(request);
    DispatchRequest(request);
    // A request the engine posted meanwhile stays for the next tick.
    engine_.mailbox.RunnerRequest.compare_exchange_strong(request, RequestNone);
  }
  RetryCommandPost();
  if (std::string sntpResult; sntp_ && sntp_->TakeFinishedResult(sntpResult)) {
    screens_.screen->ShowStatus(sntpResult);
    front_.host.Report("clock correction: " + sntpResult);
  }
  // A sound command that failed (a cue on a dead output among them) is not silent.
  if (const uint64_t errors = devices_.sound->Sender().ErrorCount(); errors != soundErrorsShown_) {
    soundErrorsShown_ = errors;
    screens_.screen->ShowStatus(devices_.sound->Sender().LastMciError());
  }
  devices_.remote->Tick();

  RunStartupDisplay();
  UpdateStatusPanels();
  screens_.router->Tick();
  front_.host.PaintCells();
  ticking_ = false;
}

// True only when nothing that the tick serves is pending: the start-up countdown is over, no
// command post or engine request waits, the idle interval is set, the main window is in front
// without a question, and no serial port, contact card or configured OLA port needs service.
bool Application::AtRest() const {
  if (!tickEnabled_ || closing_ || autoCount_ != 0 || commandPostPending_) return false;
  if (tickInterval_ != kIdleTickMs || !MainWindowActive() || screens_.modals.AnyOpen())
    return false;
  if (engine_.mailbox.RunnerRequest.load() != RequestNone || engine_.mailbox.ProgramEnded.load())
    return false;
  const Devices& venue = *devices_.venue;
  const bool olaUsed = devices_.ola && devices_.ola->Settings().Any();
  return venue.Serial.OpenPortCount() == 0 && !venue.Contacts.Present() && !olaUsed;
}

void Application::UpdateCaption() {
  // The whole fixed-size field is compared as raw bytes, including those behind a terminator, so
  // the Shift-JIS conversion runs only after a change.
  const std::string_view title(env_->Env.DataTitle, sizeof env_->Env.DataTitle);
  if (title == captionTitle_) return;
  captionTitle_ = std::string(title);
  front_.host.SetCaption(std::string(kProductName) + " - [" +
                   ReadSjisField(env_->Env.DataTitle, sizeof env_->Env.DataTitle) + "]");
}

// Turns the engine's end flag into a request by the kind of run: a timetable or remote run gives
// RequestAnnualRunFinished while the schedule runs automatically, otherwise RequestRunFinished; a
// start-up run gives its own request. Flag, clock and kind change under one lock, so the engine
// sees them together.
void Application::HandleProgramEnded() {
  if (!engine_.mailbox.ProgramEnded.load()) return;
  engine_.engine->WithLock([&](Composition&) {
    devices_.timecode->StopGenerator();  // MTC: the sender stops too
    CueRunnerState& s = engine_.runner->State();
    int post = RequestNone;
    if (s.Kind == RunKindTimeTable || s.Kind == RunKindRemote)
      post = engine_.schedule->AutoRun() ? RequestAnnualRunFinished : RequestRunFinished;
    else if (s.Kind == RunKindStartUp)
      post = RequestStartUpFinished;
    // With another request in the mailbox the end stays raised for a later tick.
    if (post != RequestNone && !TryPostRequest(engine_.mailbox, post)) return;
    engine_.mailbox.ProgramEnded = false;
    // Runs of other kinds need no request, and their clock and kind stay as they are.
    if (post == RequestNone) return;
    s.Clock = ClockNone;
    s.Kind = RunKindNone;
  });
}

// Closes the open run screen for the requests listed here, so that DispatchRequest finds the
// window underneath active. Other requests leave the screen alone.
void Application::PrepareForRequest(int request) {
  switch (request) {
    case RequestRunFinished: case RequestTimeTableRowDue: case RequestStartUpFinished:
    case RequestAnnualRunFinished: case RequestContactEvent: case RequestTimecodeAppeared:
    case RequestTimecodeLost:
      break;
    default:
      return;
  }
  if (!screens_.runScreens->RunWindow()) return;
  // Saved before the dispatch overwrites the runner's parameters with those of the time code
  // event; RequestTimecodeLost goes back to this run if its own entry names no program.
  if (request == RequestTimecodeAppeared) backupRun_ = RunnerStartParams();
  if (request == RequestContactEvent) {
    // A GO for an open trigger run steps that run instead of closing it.
    bool trigger = screens_.runScreens->TriggerRunActive();
    // The lock covers only the look at the next event. PerformEventRequest searches again later,
    // when it takes the event.
    bool stepsTriggerRun = engine_.engine->WithLock([&](Composition&) {
      int next = NextPerformableEvent(engine_.data->Events, env_->Env.ExtInputs != 0, trigger);
      return next >= 0 && engine_.data->Events.Entries[next].Program == EventNextCue;
    });
    if (stepsTriggerRun) return;
  }
  if (screens_.runScreens->CloseRunScreen() == 1) {
    front_.host.Report("run finished");
    // Read after the close, so this is the window that was under the run screen.
    ChWindow* active = screens_.windows->Active();
    if (active) {
      active->Open();
      // The window underneath learns that it is on top again, as after any closing window.
      if (active->keyHandler) active->keyHandler(handler::ReactivateKey, 0);
    }
    if (active == screens_.mainWindow.get() || active == screens_.runScreens->TimeTableRunWindow())
      engine_.mailbox.AcceptInputs = true;
  }
}

// Unlike SetRunnerStart this includes the clock, since a run to be resumed needs its clock source
// as well.
RowRunParameters Application::RunnerStartParams() {
  return engine_.engine->WithLock([&](Composition&) {
    const CueRunnerState& s = engine_.runner->State();
    return RowRunParameters{s.Program, s.Clock, s.TopCue, s.EndCue, s.Mode};
  });
}

// Opens a run screen for what the runner's state already holds: the caller must have written
// program, cues and mode before. It takes the engine lock itself, so the callers here call it
// after releasing theirs.
void Application::StartStoredRun(int clock, int kind) {
  ChWindow* parent = screens_.windows->Active();
  if (screens_.runScreens->OpenRunScreen(parent, clock, kind) == 1) {
    const CueRunnerState s =
        engine_.engine->WithLock([&](Composition&) { return engine_.runner->State(); });
    front_.host.Report(
        StrPrintf("run started: program %d, clock %d, kind %d", s.Program + 1, clock, kind));
  }
}

void Application::DispatchRequest(int request) {
  switch (request) {
    case RequestTimeTableRowDue: {
      // With another window in front the row is not performed, and Tick clears the request all the
      // same.
      if (screens_.windows->Active() != screens_.runScreens->TimeTableRunWindow()) return;
      bool start = false;
      RowRunParameters run;
      engine_.engine->WithLock([&](Composition&) {
        // A negative table or row number means there is none; the schedule may have changed since
        // the request was posted.
        if (engine_.schedule->TodayTable() < 0 || engine_.schedule->DueRow() < 0) return;
        engine_.schedule->PerformDueRow(
            [&](const uint8_t* contacts) { engine_.cueActions->PerformContactOutputs(contacts); },
            [&](const RowRunParameters& p) {
              SetRunnerStart(engine_.runner->State(), p);
              engine_.runner->State().Clock = p.ClockSource;
              run = p;
              start = true;
            });
      });
      // A row with a clock outside this range still switches its contacts and sets the runner's
      // parameters, but opens no run screen.
      if (start && run.ClockSource >= ClockInternal && run.ClockSource <= ClockTrigger)
        StartStoredRun(run.ClockSource, RunKindTimeTable);
      return;
    }
    case RequestStartUpFinished:
    case RequestAnnualRunFinished:
      // The schedule learns that its row has ended before its screen opens again.
      engine_.engine->WithLock([&](Composition&) { engine_.schedule->RowRunEnded(); });
      screens_.runScreens->OpenTimeTableRunScreen(screens_.mainWindow.get(),
                                            request == RequestStartUpFinished
                                                ? ScheduleOpening::AfterStartUp
                                                : ScheduleOpening::AfterAnnualRun);
      return;
    case RequestRunFinished:
      engine_.engine->WithLock([&](Composition&) { engine_.schedule->RowRunEnded(); });
      return;
    case RequestContactEvent:
      PerformEventRequest();
      return;
    case RequestTimecodeAppeared: {
      bool start = engine_.engine->WithLock([&](Composition&) {
        // Entry 0 belongs to time code appearing and entry 1 to time code lost. A program of -1
        // means that the entry starts none.
        EventEntry& e = engine_.data->Events.Entries[0];
        if (e.Program == -1) return false;
        e.State = 3;
        CueRunnerState& s = engine_.runner->State();
        s.Program = e.Program;
        s.TopCue = e.TopLine;
        s.EndCue = e.EndLine;
        // The entry's own run mode and clock source are not used: this run reads time code, and it
        // is started on ClockTimecode below.
        s.Mode = RunTcRead;
        return true;
      });
      if (start) StartStoredRun(ClockTimecode, RunKindTimecodeEvent);
      return;
    }
    case RequestTimecodeLost: {
      int clock = engine_.engine->WithLock([&](Composition&) {
        engine_.data->Events.Entries[0].State = 4;
        const EventEntry& lost = engine_.data->Events.Entries[1];
        // The contacts switch whether the entry names a program or the earlier run comes back.
        engine_.cueActions->PerformContactOutputs(lost.Contacts);
        CueRunnerState& s = engine_.runner->State();
        // With no program in the entry, the run saved in PrepareForRequest returns: if program 2
        // ran on the internal clock when time code appeared, it is started again with those cues,
        // mode and clock.
        if (lost.Program == -1) {
          SetRunnerStart(s, backupRun_);
          s.Clock = backupRun_.ClockSource;
        } else {
          SetRunnerStart(s, ParametersOf(lost));
          s.Clock = lost.ClockSource;
        }
        return static_cast<int>(s.Clock);
      });
      if (clock >= ClockInternal && clock <= ClockTrigger)
        StartStoredRun(clock, RunKindTimecodeEvent);
      return;
    }
    default:
      return;
  }
}

// Chooses and consumes one event under the lock, but only notes what should follow. Screens, log
// and clock correction come after the release, as they can take long or lock again themselves.
void Application::PerformEventRequest() {
  bool trigger = screens_.runScreens->TriggerRunActive();
  enum class Action { None, StepTrigger, CorrectClock, StartRun } action = Action::None;
  RowRunParameters run;
  int entry = -1;
  bool performed = false;
  engine_.engine->WithLock([&](Composition&) {
    // A GO entry waits, still triggered, for a trigger run to step.
    int i = entry = NextPerformableEvent(engine_.data->Events, env_->Env.ExtInputs != 0, trigger);
    if (i < 0) return;
    EventEntry& e = engine_.data->Events.Entries[i];
    if (e.Program == EventNextCue) {
      e.State = 0;
      action = Action::StepTrigger;
      return;
    }
    // Its contacts are left for later, because the clock must be corrected before they switch.
    if (e.Program == EventTimeCorrection) {
      e.State = 0;
      action = Action::CorrectClock;
      return;
    }
    EngineMailbox& mailbox = engine_.mailbox;
    // Each listed value sets all three accept flags, and time code is off in all of them; any
    // other value leaves the flags as they were.
    switch (e.Accept) {
      case 3: mailbox.AcceptTimer = true; mailbox.AcceptInputs = true; mailbox.AcceptTimecode = false; break;
      case 1: mailbox.AcceptTimer = false; mailbox.AcceptInputs = true; mailbox.AcceptTimecode = false; break;
      case 0: mailbox.AcceptTimer = false; mailbox.AcceptInputs = false; mailbox.AcceptTimecode = false; break;
      default: break;
    }
    e.State = 0;
    engine_.cueActions->PerformContactOutputs(e.Contacts);
    CueRunnerState& s = engine_.runner->State();
    // An entry without a program only switches contacts, and the runner is left without a clock.
    if (e.Program == -1) {
      s.Clock = ClockNone;
    } else {
      run = ParametersOf(e);
      SetRunnerStart(s, run);
      action = Action::StartRun;
    }
    // Entries 0 and 1 are the time code events, so the log counts inputs from entry 2: entry 2 is
    // reported as input 1.
    performed = true;
  });
  // Outside the lock: the log may be a pipe nobody reads, and the engine cycle needs the lock.
  if (performed) front_.host.Report(StrPrintf("input %d performed", entry - 1));
  switch (action) {
    case Action::StepTrigger:
      screens_.runScreens->StepTriggerRun();
      break;
    case Action::CorrectClock:
      // The clock first: what the contacts switch may rely on the corrected time.
      CorrectClockToFullHour();
      // The lock was released in between, so the entry is looked up again by its index instead of
      // through a kept reference.
      engine_.engine->WithLock([&](Composition&) {
        engine_.cueActions->PerformContactOutputs(engine_.data->Events.Entries[entry].Contacts);
      });
      break;
    case Action::StartRun:
      if (run.ClockSource >= ClockInternal && run.ClockSource <= ClockTrigger)
        StartStoredRun(run.ClockSource, RunKindRemote);
      break;
    case Action::None:
      break;
  }
}

// ---------------------------------------------------------------- start-up display

bool Application::EndIdleDisplay() {
  // The result tells the caller whether a display was still running. Setting the count to 0 also
  // cancels the auto start, because RunStartupDisplay does nothing at 0.
  if (autoCount_ <= 0) return false;
  autoCount_ = 0;
  // The blinking auto-start prompt goes with the display.
  if (env_->Env.AutoStart != 0) front_.host.ShowMessage("");
  return true;
}

void Application::RunStartupDisplay() {
  // FormShow sets the count to 50 and each tick takes one off, so at 60 ms a tick the display
  // lasts about three seconds.
  if (autoCount_ == 0) return;
  --autoCount_;
  if (!MainWindowActive()) {
    // Another screen took over before the auto start: no auto start, also not later.
    if (autoCount_ == 0) front_.host.ShowMessage("");
    return;
  }
  bool autoStart = env_->Env.AutoStart != 0;
  // Bit 1 of the count makes the prompt blink, two ticks on and two off: 47 and 46 show it, 45 and
  // 44 clear it.
  if (autoCount_ > 0 && autoStart)
    front_.host.ShowMessage((autoCount_ & 2) ? "オートスタートします  ＞＞＞＞＞" : "");
  // The version line is drawn on the first 16 ticks, counts 49 to 34, and once more at 16.
  if (autoCount_ >= 34 || autoCount_ == 16) front_.host.DrawStartupVersionLine(autoCount_);
  if (autoCount_ == 0) {
    front_.host.RepaintForm();
    if (autoStart) AutoStart();
  }
}

// Performs the start-up row if the schedule has one to start, otherwise goes straight to the
// timetable. After a start-up run, RequestStartUpFinished opens the same timetable screen from
// DispatchRequest.
void Application::AutoStart() {
  front_.host.ShowMessage("");
  const LocalDateTime now = engine_.engine->LastWallTime();
  bool started = false;
  RowRunParameters run;
  engine_.engine->WithLock([&](Composition&) {
    started = engine_.schedule->PerformStartUpRow(
        now, [&](const uint8_t* contacts) { engine_.cueActions->PerformContactOutputs(contacts); },
        [&](const RowRunParameters& p) {
          // The row's clock source is not taken over: a start-up run is started on the internal
          // clock.
          SetRunnerStart(engine_.runner->State(), p);
          run = p;
        });
  });
  if (started) {
    StartStoredRun(ClockInternal, RunKindStartUp);
    // If no run window came up, the timetable screen opens now, since no end of a run would follow
    // to open it.
    if (screens_.runScreens->RunWindow()) return;
  }
  screens_.runScreens->OpenTimeTableRunScreen(screens_.mainWindow.get(),
                                              ScheduleOpening::AfterStartUp);
}

// ---------------------------------------------------------------- status panels

void Application::UpdateStatusPanels() {
  DeviceStatus devices;
  if (devices_.artnet) {
    const ArtnetHealth health = devices_.artnet->Health();
    devices.Net = NetStateOf(health, devices_.artnet->NodeCount());
    // A failure is reported when it changes, not on each tick. The cleared state is remembered
    // too, so the same failure is reported again after a recovery.
    const ArtnetSocketError failure = CurrentArtnetFailure(health);
    if (!(failure == reportedNetFailure_) && !failure.ok())
      front_.host.ReportProblem(ArtnetFailureLine(health));
    reportedNetFailure_ = failure;
  }
  if (devices_.ola) {
    devices.Ola = devices_.ola->Panel();
    for (const std::string& line : devices_.ola->Changes()) {
      front_.host.Report(line);
      front_.host.ShowMessage(line);
    }
  }
  devices.OpenSerialPorts = devices_.venue->Serial.OpenPortCount();
  // The ports and the contact card are serviced from this tick, so both depend on it running
  // regularly.
  devices_.venue->Serial.Service(clearRxData_);
  devices.Card = devices_.venue->Contacts.ShortName();
  devices_.venue->Contacts.Service();
  if (screens_.recorderScreen && screens_.recorderScreen->Window() &&
      screens_.windows->Active() == screens_.recorderScreen->Window()) {
    const std::string text = screens_.recorderScreen->PanelText();
    if (!text.empty()) screens_.screen->ShowStatus(text);
  }
  devices.MidiIn = devices_.remote->Midi().InputOpen();
  devices.MidiOut = devices_.remote->Midi().OutputOpen();
  OutputStatus output;
  output.Hold = engine_.engine->OutputHold();
  output.AcceptTimer = engine_.mailbox.AcceptTimer;
  output.AcceptInputs = engine_.mailbox.AcceptInputs;
  output.AcceptTimecode = engine_.mailbox.AcceptTimecode;
  output.TimeUnit = env_->Env.TimeUnit;
  const std::string& panel1 = panelTexts_.Device(devices);
  const std::string& panel2 = panelTexts_.Output(output);
  // The assignment inside the call stores the text as it is shown, so an unchanged panel is not
  // set again and StatusLine can reuse the text.
  if (panel1 != lastPanels_[1]) front_.host.SetStatusPanel(1, lastPanels_[1] = panel1);
  if (panel2 != lastPanels_[2]) front_.host.SetStatusPanel(2, lastPanels_[2] = panel2);
}

}  // namespace qzt
