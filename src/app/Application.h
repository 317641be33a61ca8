#pragma once
// The application core: creates every long-lived object once and in a fixed order, runs the
// main tick that turns engine requests into screen changes, answers the inter-process
// commands, and shuts everything down in order. Runs on the main thread; the engine runs on
// the Art-Net node's thread and meets the core only through the mailbox and the engine's
// locked entry points.
#include <memory>
#include <string>
#include <string_view>

#include "app/AppHost.h"
#include "app/MainThreadQueue.h"
#include "app/SntpClockAdjuster.h"
#include "app/bundles/DeviceStack.h"
#include "app/bundles/EngineStack.h"
#include "app/bundles/FrontEnds.h"
#include "app/bundles/ScreenStack.h"
#include "app/StatusTexts.h"
#include "io/IpcChannel.h"
#include "showdata/EnvironmentData.h"
#include "util/WakeSignal.h"

namespace qzt {

inline constexpr const char* kProductName = "Morvath/QZT";

struct AppOptions {
  std::string ProgramFolder;   // with a trailing '/'
  bool InitIfMissing = false;  // answer the data-load questions with yes (headless)
  bool StartArtnet = true;     // tests of the core alone may leave the node out
  // Clock corrections are only reported, never applied: for dry runs and for tests, which
  // must never change the computer's clock.
  bool DryRunClock = false;
};

class Application final : private RouterHooks, private MainMenuActions {
 public:
  Application(AppOptions options, AppHost& host);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // --- the life of the main form, in this order ---
  void FormCreate();
  void FormShow();
  void Tick();
  // False refuses the close (a question was answered no).
  bool FormCloseQuery();
  void FormClose();

  // One text of the inter-process channel ("EXSIM3", "BLKOUT", "DEBUG_TIME ..."): performs
  // it, prints the answer and returns it for the sender.
  IpcAnswer HandleCommand(std::string_view text);

  // --- for the shell ---
  EventRouter& Router() { return *screens_.router; }
  ChScreen& Screen() { return *screens_.screen; }
  ChWindowManager& Windows() { return *screens_.windows; }
  const std::string& VersionLine() const { return versionLine_; }
  int AutoCount() const { return autoCount_; }
  bool Closing() const { return closing_; }
  bool MainWindowActive() const {
    return screens_.windows && screens_.windows->Active() == screens_.mainWindow.get();
  }
  int TickInterval() const { return tickInterval_; }
  const EnvironmentData& Env() const { return *env_; }
  // The SNTP client; without one a correction by SNTP only says that it is not available.
  void SetSntpAdjuster(SntpClockAdjuster* adjuster) { sntp_ = adjuster; }
  // Where the MIDI input hands time code quarter frames; null: they are dropped.
  void SetMtcSink(MtcQuarterFrameSink* sink) {
    if (devices_.remote) devices_.remote->SetMtcSink(sink);
  }
  // Work other threads (the web server) hand to the main thread; runs at the next tick.
  bool PostToMain(std::function<void()> step) { return mainQueue_.Post(std::move(step)); }
  // Readable when something waits for the next tick: an engine request, a queued step, a
  // MIDI message. A loop that rests between ticks watches it and ticks at once.
  const WakeSignal& MainWake() const { return mainWake_; }
  // True when ticks would change nothing until a key, a viewer, a command or MainWake: the
  // main window is up with no question open, the start-up display is over, no run counts,
  // nothing waits for a tick, and no device that the tick services is open (serial ports, a
  // contact card, OLA). Only the status panels would be redrawn, for nobody when no viewer
  // is attached. A device that UpdateStatusPanels starts to service belongs in this list.
  bool AtRest() const;
  std::string StatusText() { return StatusLine(); }

 private:
  // RouterHooks
  void Quit() override;
  void ShowMainMenuPage(int page) override;
  void MainWindowRedrawn() override;
  void ToggleHold() override;
  bool EndIdleDisplay() override;
  // MainMenuActions
  void OpenSceneEditor() override;
  void OpenRunScreen(int clock) override;
  void OpenTimeTableRunScreen() override;
  void OpenEventResponseScreen() override;
  void OpenAnnualTimerEditor() override;
  void OpenCueEditor() override;
  void OpenChaseEditor() override;
  void OpenDataSetManager() override;
  void OpenOutputSettings(OutputTable table) override;
  void OpenTimecodeGeneratorScreen() override;
  void OpenSoundFileScreen() override;
  void OpenRecorderScreen() override;
  void OpenSystemSettings() override;
  void RequestQuit() override;

  void LoadDataSet();
  // What follows the data set into the engine's parts (inputs, sunrise area).
  void ApplyDataSetSettings();
  // After the data-set manager loaded a set: the runner's start values and the above.
  void DataSetLoaded(const LoadAllResult& result);
  // A file that is there but cannot be read: the status line and the log name it and why.
  void ReportUnreadable(const std::string& path, const FileProblem& problem);
  void StartArtnet();
  void StartTimecode();
  void StopTimecode();
  void UpdateCaption();
  void HandleProgramEnded();
  void PrepareForRequest(int request);
  void DispatchRequest(int request);
  void PerformEventRequest();
  void StartStoredRun(int clock, int kind);
  void RunStartupDisplay();
  void AutoStart();
  void UpdateStatusPanels();
  void CorrectClockToFullHour();
  IpcAnswer PerformCommand(std::string_view text);
  IpcAnswer SimulateInput(int index);
  std::string StatusLine();  // the answer to STATUS
  void RetryCommandPost();
  RowRunParameters RunnerStartParams();

  AppOptions options_;
  FrontEnds front_;
  // Before the stacks: their threads raise it until they stop.
  WakeSignal mainWake_;

  // The settings, then the parts in three stacks that FormCreate builds in turns and
  // ~Application tears down in turns, each part before anything it reaches. Tests reach the
  // stacks through tests/app/AppParts.h, the one friend: the program has no accessor for tests
  // alone.
  std::unique_ptr<EnvironmentData> env_;
  EngineStack engine_;
  DeviceStack devices_;
  ScreenStack screens_{front_.host};
  friend class AppParts;

  MainThreadQueue mainQueue_;
  SntpClockAdjuster* sntp_ = nullptr;
  uint64_t soundErrorsShown_ = 0;  // the sound errors already put on the status line
  ArtnetSocketError reportedNetFailure_;  // the node's failure the log was last told of
  std::string versionLine_;
  int autoCount_ = 0;
  bool closing_ = false;
  bool ticking_ = false;  // the tick's re-entrancy guard (message boxes run nested loops)
  bool tickEnabled_ = false;
  int tickInterval_ = 60;
  bool clearRxData_ = false;
  bool commandPostPending_ = false;  // a simulated input's request waits for an empty mailbox
  RowRunParameters backupRun_{};  // the run a time-code response interrupted
  std::string lastPanels_[3];
  StatusPanelTexts panelTexts_;
  std::string captionTitle_;  // the DataTitle bytes the caption shows
};

}  // namespace qzt
