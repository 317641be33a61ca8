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
#include "app/DeviceBundle.h"
#include "app/SntpClockAdjuster.h"
#include "app/RemoteDevices.h"
#include "app/RunPlayback.h"
#include "app/SoundServices.h"
#include "app/StatusTexts.h"
#include "app/CueEditorLive.h"
#include "app/EngineAdapters.h"
#include "app/EditorLinks.h"
#include "app/settings/SystemSettings.h"
#include "engine/ContactScan.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/EngineClock.h"
#include "engine/Requests.h"
#include "engine/TimeTableSchedule.h"
#include "engine/timecode/MtcThread.h"
#include "engine/timecode/TimecodeUnit.h"
#include "engine/ClockSetter.h"
#include "io/ArtnetClock.h"
#include "io/ArtnetSocket.h"
#include "io/ArtnetThread.h"
#include "app/OlaPorts.h"
#include "io/IpcChannel.h"
#include "screens/CountedServices.h"
#include "screens/MainMenu.h"
#include "screens/RunScreens.h"
#include "screens/devices/RecorderScreen.h"
#include "screens/devices/SoundFileScreen.h"
#include "screens/ScreenContext.h"
#include "screens/editors/SceneEditor.h"
#include "screens/ShowRunScreens.h"
#include "screens/calendar/CalendarEditors.h"
#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/ChaseEditor.h"
#include "screens/datasets/DataSetScreen.h"
#include "screens/devices/TimecodeGeneratorScreen.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/EventRouter.h"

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
  EventRouter& Router() { return *router_; }
  ChScreen& Screen() { return *screen_; }
  ChWindowManager& Windows() { return *windows_; }
  const std::string& VersionLine() const { return versionLine_; }
  int AutoCount() const { return autoCount_; }
  bool Closing() const { return closing_; }
  bool MainWindowActive() const { return windows_ && windows_->Active() == mainWindow_.get(); }
  int TickInterval() const { return tickInterval_; }
  const EnvironmentData& Env() const { return *env_; }
  // The SNTP client; without one a correction by SNTP only says that it is not available.
  void SetSntpAdjuster(SntpClockAdjuster* adjuster) { sntp_ = adjuster; }
  // Where the MIDI input hands time code quarter frames; null: they are dropped.
  void SetMtcSink(MtcQuarterFrameSink* sink) {
    if (remote_) remote_->SetMtcSink(sink);
  }

  // --- for tests ---
  Engine& EngineRef() { return *engine_; }
  ShowData& Data() { return *data_; }
  EngineMailbox& Mailbox() { return mailbox_; }
  TArtnetThread* Artnet() { return artnet_.get(); }
  OlaPorts* Ola() { return ola_.get(); }
  ScreenContext& Context() { return *context_; }
  SceneEditor* SceneEditorScreen() { return sceneEditor_.get(); }
  ChaseEditor* ChaseEditorScreen() { return chaseEditor_.get(); }
  CueEditor* CueEditorScreen() { return cueEditor_.get(); }
  TimecodeUnit& Timecode() { return *timecode_; }
  const SoundPlayer& SoundPlayerRef() { return sound_->Player(); }
  // Where the MIDI input hands MTC quarter frames.
  MtcQuarterFrameSink& MtcInput() { return *timecode_; }
  Devices& VenueDevices() { return *devices_; }
  RemoteDevices* Remote() { return remote_.get(); }
  SystemSettings& Settings() { return *settings_; }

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
  AppHost& host_;

  std::unique_ptr<EnvironmentData> env_;
  std::unique_ptr<ShowData> data_;
  EngineMailbox mailbox_;
  SystemEngineClock engineClock_;
  std::unique_ptr<Engine> engine_;
  SoundRequests soundRequests_;
  std::unique_ptr<Devices> devices_;
  std::unique_ptr<CueRunner> runner_;
  std::unique_ptr<CueActions> cueActions_;
  std::unique_ptr<CueActionInhibits> inhibits_;
  std::unique_ptr<CueActionOutputs> runnerOutputs_;
  std::unique_ptr<TimeTableSchedule> schedule_;
  std::unique_ptr<ContactScan> contactScan_;
  std::unique_ptr<ScheduleStep> scheduleStep_;
  std::unique_ptr<ContactScanStep> contactStep_;
  // Audio streams (LTC, sounds), the MTC sender and time code; the sender and the streams
  // end before the audio system.
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<TMtcThread> mtcThread_;
  std::unique_ptr<TimecodeUnit> timecode_;
  std::unique_ptr<SoundServices> sound_;
  uint64_t soundErrorsShown_ = 0;  // the sound errors already put on the status line
  // What the run screen shows of the sound and the recorder; outlives the run screen.
  std::unique_ptr<RunPlayback> runPlayback_;

  std::unique_ptr<ChScreen> screen_;
  std::unique_ptr<ChWindowManager> windows_;
  std::unique_ptr<ChWindow> mainWindow_;
  std::unique_ptr<EventRouter> router_;
  // The screens reach the desktop through these: the tick sees when one of them waits for an
  // answer to a modal question.
  ModalCount modals_;
  CountedServices services_{host_, modals_};
  std::unique_ptr<ScreenContext> context_;
  std::unique_ptr<MainMenu> mainMenu_;
  std::unique_ptr<ShowRunScreens> runScreens_;
  std::unique_ptr<CalendarEditors> calendarEditors_;
  std::unique_ptr<CueEditor> cueEditor_;
  std::unique_ptr<CueEditorLive> cueEditorLive_;
  std::unique_ptr<ChaseEditor> chaseEditor_;
  std::unique_ptr<DataSetScreen> dataSets_;
  std::unique_ptr<OutputSettingsScreen> outputSettings_;
  std::unique_ptr<SceneEditor> sceneEditor_;
  // How the editors open one another, the reference lists and the data-set selector.
  std::unique_ptr<EditorLinks> editorLinks_;
  std::unique_ptr<TimecodeGeneratorScreen> timecodeScreen_;
  std::unique_ptr<RecorderScreen> recorderScreen_;
  std::unique_ptr<SoundFileScreen> soundScreen_;

  std::unique_ptr<ClockSetter> clockSetter_;
  SntpClockAdjuster* sntp_ = nullptr;

  SteadyArtnetClock artnetClock_;
  UdpArtnetSocket artnetSocket_;
  std::unique_ptr<TArtnetThread> artnet_;
  ArtnetSocketError reportedNetFailure_;  // the node's failure the log was last told of
  std::unique_ptr<OlaPorts> ola_;  // output and input through olad, fed by the node's loop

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

  // What the system settings dialog shows and changes.
  std::unique_ptr<SystemSettings> settings_;

  // Last member: its threads (OSC listener, MIDI) end before anything they reach goes.
  std::unique_ptr<RemoteDevices> remote_;
};

}  // namespace qzt
