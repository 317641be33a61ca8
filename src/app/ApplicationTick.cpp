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

constexpr int kIdleTickMs = 60;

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
  if (!tickEnabled_ || ticking_) return;
  ticking_ = true;

  bool runCounting = engine_->WithLock([&](Composition&) {
    const CueRunnerState& s = runner_->State();
    return runner_->IsOpen() && s.Started && !s.Paused;
  });
  int interval = runCounting ? env_->DispInterval : kIdleTickMs;
  if (interval != tickInterval_) {
    tickInterval_ = interval;
    host_.SetTickInterval(interval);
  }
  UpdateCaption();
  HandleProgramEnded();

  // While a screen waits for the answer to a modal question (this tick then runs in the
  // question's event loop) the request waits: the screens under the question stay as they
  // are until it has closed.
  int request = modals_.AnyOpen() ? RequestNone : mailbox_.RunnerRequest.load();
  if (request != RequestNone) {
    PrepareForRequest(request);
    DispatchRequest(request);
    // A request the engine posted meanwhile stays for the next tick.
    mailbox_.RunnerRequest.compare_exchange_strong(request, RequestNone);
  }
  RetryCommandPost();
  if (std::string sntpResult; sntp_ && sntp_->TakeFinishedResult(sntpResult)) {
    screen_->ShowStatus(sntpResult);
    host_.Report("clock correction: " + sntpResult);
  }
  // A sound command that failed (a cue on a dead output among them) is not silent.
  if (const uint64_t errors = sound_->Sender().ErrorCount(); errors != soundErrorsShown_) {
    soundErrorsShown_ = errors;
    screen_->ShowStatus(sound_->Sender().LastMciError());
  }
  remote_->Tick();

  RunStartupDisplay();
  UpdateStatusPanels();
  router_->Tick();
  host_.PaintCells();
  ticking_ = false;
}

void Application::UpdateCaption() {
  const std::string_view title(env_->Env.DataTitle, sizeof env_->Env.DataTitle);
  if (title == captionTitle_) return;
  captionTitle_ = std::string(title);
  host_.SetCaption(std::string(kProductName) + " - [" +
                   ReadSjisField(env_->Env.DataTitle, sizeof env_->Env.DataTitle) + "]");
}

void Application::HandleProgramEnded() {
  if (!mailbox_.ProgramEnded.load()) return;
  engine_->WithLock([&](Composition&) {
    timecode_->StopGenerator();  // MTC: the sender stops too
    CueRunnerState& s = runner_->State();
    int post = RequestNone;
    if (s.Kind == RunKindTimeTable || s.Kind == RunKindRemote)
      post = schedule_->AutoRun() ? RequestAnnualRunFinished : RequestRunFinished;
    else if (s.Kind == RunKindStartUp)
      post = RequestStartUpFinished;
    // With another request in the mailbox the end stays raised for a later tick.
    if (post != RequestNone && !TryPostRequest(mailbox_, post)) return;
    mailbox_.ProgramEnded = false;
    if (post == RequestNone) return;
    s.Clock = ClockNone;
    s.Kind = RunKindNone;
  });
}

void Application::PrepareForRequest(int request) {
  switch (request) {
    case RequestRunFinished: case RequestTimeTableRowDue: case RequestStartUpFinished:
    case RequestAnnualRunFinished: case RequestContactEvent: case RequestTimecodeAppeared:
    case RequestTimecodeLost:
      break;
    default:
      return;
  }
  if (!runScreens_->RunWindow()) return;
  if (request == RequestTimecodeAppeared) backupRun_ = RunnerStartParams();
  if (request == RequestContactEvent) {
    // A GO for an open trigger run steps that run instead of closing it.
    bool trigger = runScreens_->TriggerRunActive();
    bool stepsTriggerRun = engine_->WithLock([&](Composition&) {
      int next = NextPerformableEvent(data_->Events, env_->Env.ExtInputs != 0, trigger);
      return next >= 0 && data_->Events.Entries[next].Program == EventNextCue;
    });
    if (stepsTriggerRun) return;
  }
  if (runScreens_->CloseRunScreen() == 1) {
    host_.Report("run finished");
    ChWindow* active = windows_->Active();
    if (active) {
      active->Open();
      // The window underneath learns that it is on top again, as after any closing window.
      if (active->keyHandler) active->keyHandler(handler::ReactivateKey, 0);
    }
    if (active == mainWindow_.get() || active == runScreens_->TimeTableRunWindow())
      mailbox_.AcceptInputs = true;
  }
}

RowRunParameters Application::RunnerStartParams() {
  return engine_->WithLock([&](Composition&) {
    const CueRunnerState& s = runner_->State();
    return RowRunParameters{s.Program, s.Clock, s.TopCue, s.EndCue, s.Mode};
  });
}

void Application::StartStoredRun(int clock, int kind) {
  ChWindow* parent = windows_->Active();
  if (runScreens_->OpenRunScreen(parent, clock, kind) == 1) {
    const CueRunnerState s = engine_->WithLock([&](Composition&) { return runner_->State(); });
    host_.Report(StrPrintf("run started: program %d, clock %d, kind %d", s.Program + 1, clock, kind));
  }
}

void Application::DispatchRequest(int request) {
  switch (request) {
    case RequestTimeTableRowDue: {
      if (windows_->Active() != runScreens_->TimeTableRunWindow()) return;
      bool start = false;
      RowRunParameters run;
      engine_->WithLock([&](Composition&) {
        if (schedule_->TodayTable() < 0 || schedule_->DueRow() < 0) return;
        schedule_->PerformDueRow(
            [&](const uint8_t* contacts) { cueActions_->PerformContactOutputs(contacts); },
            [&](const RowRunParameters& p) {
              SetRunnerStart(runner_->State(), p);
              runner_->State().Clock = p.ClockSource;
              run = p;
              start = true;
            });
      });
      if (start && run.ClockSource >= ClockInternal && run.ClockSource <= ClockTrigger)
        StartStoredRun(run.ClockSource, RunKindTimeTable);
      return;
    }
    case RequestStartUpFinished:
    case RequestAnnualRunFinished:
      engine_->WithLock([&](Composition&) { schedule_->RowRunEnded(); });
      runScreens_->OpenTimeTableRunScreen(mainWindow_.get(),
                                            request == RequestStartUpFinished
                                                ? ScheduleOpening::AfterStartUp
                                                : ScheduleOpening::AfterAnnualRun);
      return;
    case RequestRunFinished:
      engine_->WithLock([&](Composition&) { schedule_->RowRunEnded(); });
      return;
    case RequestContactEvent:
      PerformEventRequest();
      return;
    case RequestTimecodeAppeared: {
      bool start = engine_->WithLock([&](Composition&) {
        EventEntry& e = data_->Events.Entries[0];
        if (e.Program == -1) return false;
        e.State = 3;
        CueRunnerState& s = runner_->State();
        s.Program = e.Program;
        s.TopCue = e.TopLine;
        s.EndCue = e.EndLine;
        s.Mode = RunTcRead;
        return true;
      });
      if (start) StartStoredRun(ClockTimecode, RunKindTimecodeEvent);
      return;
    }
    case RequestTimecodeLost: {
      int clock = engine_->WithLock([&](Composition&) {
        data_->Events.Entries[0].State = 4;
        const EventEntry& lost = data_->Events.Entries[1];
        cueActions_->PerformContactOutputs(lost.Contacts);
        CueRunnerState& s = runner_->State();
        if (lost.Program == -1) {
          SetRunnerStart(s, backupRun_);
          s.Clock = backupRun_.ClockSource;
        } else {
          SetRunnerStart(s, ParametersOf(lost));
          s.Clock = lost.ClockSource;
        }
        return static_cast<int>(s.Clock);
      });
      if (clock >= ClockInternal && clock <= ClockTrigger) StartStoredRun(clock, RunKindTimecodeEvent);
      return;
    }
    default:
      return;
  }
}

void Application::PerformEventRequest() {
  bool trigger = runScreens_->TriggerRunActive();
  enum class Action { None, StepTrigger, CorrectClock, StartRun } action = Action::None;
  RowRunParameters run;
  int entry = -1;
  bool performed = false;
  engine_->WithLock([&](Composition&) {
    // A GO entry waits, still triggered, for a trigger run to step.
    int i = entry = NextPerformableEvent(data_->Events, env_->Env.ExtInputs != 0, trigger);
    if (i < 0) return;
    EventEntry& e = data_->Events.Entries[i];
    if (e.Program == EventNextCue) {
      e.State = 0;
      action = Action::StepTrigger;
      return;
    }
    if (e.Program == EventTimeCorrection) {
      e.State = 0;
      action = Action::CorrectClock;
      return;
    }
    switch (e.Accept) {
      case 3: mailbox_.AcceptTimer = true; mailbox_.AcceptInputs = true; mailbox_.AcceptTimecode = false; break;
      case 1: mailbox_.AcceptTimer = false; mailbox_.AcceptInputs = true; mailbox_.AcceptTimecode = false; break;
      case 0: mailbox_.AcceptTimer = false; mailbox_.AcceptInputs = false; mailbox_.AcceptTimecode = false; break;
      default: break;
    }
    e.State = 0;
    cueActions_->PerformContactOutputs(e.Contacts);
    CueRunnerState& s = runner_->State();
    if (e.Program == -1) {
      s.Clock = ClockNone;
    } else {
      run = ParametersOf(e);
      SetRunnerStart(s, run);
      action = Action::StartRun;
    }
    performed = true;
  });
  // Outside the lock: the log may be a pipe nobody reads, and the engine cycle needs the lock.
  if (performed) host_.Report(StrPrintf("input %d performed", entry - 1));
  switch (action) {
    case Action::StepTrigger:
      runScreens_->StepTriggerRun();
      break;
    case Action::CorrectClock:
      // The clock first: what the contacts switch may rely on the corrected time.
      CorrectClockToFullHour();
      engine_->WithLock([&](Composition&) {
        cueActions_->PerformContactOutputs(data_->Events.Entries[entry].Contacts);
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
  if (autoCount_ <= 0) return false;
  autoCount_ = 0;
  // The blinking auto-start prompt goes with the display.
  if (env_->Env.AutoStart != 0) host_.ShowMessage("");
  return true;
}

void Application::RunStartupDisplay() {
  if (autoCount_ == 0) return;
  --autoCount_;
  if (!MainWindowActive()) {
    // Another screen took over before the auto start: no auto start, also not later.
    if (autoCount_ == 0) host_.ShowMessage("");
    return;
  }
  bool autoStart = env_->Env.AutoStart != 0;
  if (autoCount_ > 0 && autoStart)
    host_.ShowMessage((autoCount_ & 2) ? "オートスタートします  ＞＞＞＞＞" : "");
  if (autoCount_ >= 34 || autoCount_ == 16) host_.DrawStartupVersionLine(autoCount_);
  if (autoCount_ == 0) {
    host_.RepaintForm();
    if (autoStart) AutoStart();
  }
}

void Application::AutoStart() {
  host_.ShowMessage("");
  const LocalDateTime now = engine_->LastWallTime();
  bool started = false;
  RowRunParameters run;
  engine_->WithLock([&](Composition&) {
    started = schedule_->PerformStartUpRow(
        now, [&](const uint8_t* contacts) { cueActions_->PerformContactOutputs(contacts); },
        [&](const RowRunParameters& p) {
          SetRunnerStart(runner_->State(), p);
          run = p;
        });
  });
  if (started) {
    StartStoredRun(ClockInternal, RunKindStartUp);
    if (runScreens_->RunWindow()) return;
  }
  runScreens_->OpenTimeTableRunScreen(mainWindow_.get(), ScheduleOpening::AfterStartUp);
}

// ---------------------------------------------------------------- status panels

void Application::UpdateStatusPanels() {
  DeviceStatus devices;
  if (artnet_) {
    const ArtnetHealth health = artnet_->Health();
    devices.Net = NetStateOf(health, artnet_->NodeCount());
    const ArtnetSocketError failure = CurrentArtnetFailure(health);
    if (!(failure == reportedNetFailure_) && !failure.ok())
      host_.ReportProblem(ArtnetFailureLine(health));
    reportedNetFailure_ = failure;
  }
  if (ola_) {
    devices.Ola = ola_->Panel();
    for (const std::string& line : ola_->Changes()) {
      host_.Report(line);
      host_.ShowMessage(line);
    }
  }
  devices.OpenSerialPorts = devices_->Serial.OpenPortCount();
  devices_->Serial.Service(clearRxData_);
  devices.Card = devices_->Contacts.ShortName();
  devices_->Contacts.Service();
  if (recorderScreen_ && recorderScreen_->Window() &&
      windows_->Active() == recorderScreen_->Window()) {
    const std::string text = recorderScreen_->PanelText();
    if (!text.empty()) screen_->ShowStatus(text);
  }
  devices.MidiIn = remote_->Midi().InputOpen();
  devices.MidiOut = remote_->Midi().OutputOpen();
  OutputStatus output;
  output.Hold = engine_->OutputHold();
  output.AcceptTimer = mailbox_.AcceptTimer;
  output.AcceptInputs = mailbox_.AcceptInputs;
  output.AcceptTimecode = mailbox_.AcceptTimecode;
  output.TimeUnit = env_->Env.TimeUnit;
  const std::string& panel1 = panelTexts_.Device(devices);
  const std::string& panel2 = panelTexts_.Output(output);
  if (panel1 != lastPanels_[1]) host_.SetStatusPanel(1, lastPanels_[1] = panel1);
  if (panel2 != lastPanels_[2]) host_.SetStatusPanel(2, lastPanels_[2] = panel2);
}

}  // namespace qzt
