// Creating the program's objects in their fixed order, loading the data set, and showing the
// main window.
#include <charconv>
#include <chrono>
#include <system_error>

#include "app/Application.h"
#include "io/ArtnetAddresses.h"
#include "io/audio/PortAudioSystem.h"
#include "showdata/DataSetFiles.h"
#include "ui/ChWindow.h"

namespace qzt {
namespace {

// Status line after the operator declined to initialise a data set that did not load.
constexpr const char* kNoDataLoadedMessage = "データは読み込まれていません";
constexpr const char* kCannotReadFile = "ファイルが読み込めません: ";

// The program's own version number: the product version with the dots removed, its first
// three characters ("1.0.0.0" -> 100).
int OwnVersionNumber() {
  std::string digits;
  for (char c : ProductVersionText())
    if (c != '.') digits.push_back(c);
  digits = digits.substr(0, 3);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return (ec == std::errc() && end == digits.data() + digits.size()) ? value : 0;
}

}  // namespace

Application::Application(AppOptions options, AppHost& host)
    : options_(std::move(options)), host_(host) {}

Application::~Application() {
  if (artnet_) artnet_->Terminate();
  if (ola_) ola_->Terminate();
}

void Application::FormCreate() {
  host_.SetSplashLabel("初期化中...");

  // The two INI files and the settings.
  env_ = std::make_unique<EnvironmentData>(options_.ProgramFolder);
  ReportUnreadable(env_->ProgramIni.Path(), env_->ProgramIni.Problem());
  ReportUnreadable(env_->DataSetIni.Path(), env_->DataSetIni.Problem());
  int stored = env_->ProgramIni.ReadInteger("General", "version", 0);
  int own = OwnVersionNumber();
  if (stored < own) env_->ProgramIni.WriteInteger("General", "version", own);
  versionLine_ = " " + env_->Copyright + "  V" + ProductVersionText() + " ";
  tickInterval_ = 60;

  host_.SetSplashLabel("データ読み込み中...");
  data_ = std::make_unique<ShowData>();

  // The engine and what it drives; the cycle runs once the Art-Net node starts.
  engine_ = std::make_unique<Engine>(*data_, mailbox_, engineClock_, env_->ChasePartCount());
  runner_ = std::make_unique<CueRunner>(*data_, engine_->Parts(), mailbox_);
  devices_ = MakeDevices(*env_, options_.DryRunClock);
  sntp_ = devices_->SntpAdjuster.get();
  env_->ReloadHooks.SetSntpServers = [this](const std::vector<std::string>& servers) {
    devices_->Sntp->SetServers(servers);
  };
  CueDevices devices = devices_->ForCues();
  remote_ = std::make_unique<RemoteDevices>(*env_, host_);
  devices.Midi = &remote_->Midi();
  devices.Sound = &soundRequests_;
  devices.Runner = runner_.get();
  cueActions_ = std::make_unique<CueActions>(*data_, engine_->Parts(), mailbox_, devices,
                                             env_->DataFolder);
  inhibits_ = std::make_unique<CueActionInhibits>(*cueActions_);
  sound_ = std::make_unique<SoundServices>(*data_, soundRequests_, env_->DataFolder);
  runnerOutputs_ =
      std::make_unique<CueActionOutputs>(*cueActions_, &devices_->Recorder, &sound_->Player());
  runner_->SetCueActions(cueActions_.get());
  runner_->SetSoundRequests(&soundRequests_);
  runner_->SetOutputs(runnerOutputs_.get());
  schedule_ = std::make_unique<TimeTableSchedule>(*data_, mailbox_);
  runner_->SetAnnualModeSource([this] { return schedule_->AutoRun(); });
  contactScan_ = std::make_unique<ContactScan>(data_->Events, mailbox_, &devices_->Contacts,
                                               inhibits_.get());
  scheduleStep_ = std::make_unique<ScheduleStep>(*schedule_, *runner_);
  contactStep_ = std::make_unique<ContactScanStep>(*contactScan_, *runner_);
  EngineStepSet steps;
  steps.Contacts = contactStep_.get();
  steps.TimeTables = scheduleStep_.get();
  steps.Runner = runner_.get();
  // Audio and time code: MTC goes out through the MIDI output and comes in from the MIDI
  // input (the reader takes quarter frames only while it reads MTC).
  audio_ = std::make_unique<PortAudioSystem>(ReadAudioSettings(env_->ProgramIni));
  mtcThread_ = std::make_unique<TMtcThread>(&remote_->Midi());
  timecode_ = std::make_unique<TimecodeUnit>(*engine_, audio_.get(), mtcThread_.get());
  remote_->SetMtcSink(timecode_.get());
  steps.Timecode = timecode_.get();
  steps.Sound = &sound_->Player();
  if (std::string error; !sound_->Start(*audio_, error)) {
    host_.Report(error);
    host_.ShowMessage(error);
  }
  if (const std::string reason = audio_->FallbackReason(); !reason.empty()) {
    host_.Report("audio: null device (" + reason + ")");
    host_.ShowMessage("オーディオ: null デバイス (" + reason + ")");
  }
  runner_->SetTimecode(timecode_.get());
  engine_->SetSteps(steps);
  engine_->SetCueActions(cueActions_.get());
  engine_->SetRecorder(&devices_->Recorder);

  LoadDataSet();

  ApplyDataSetSettings();
  StartTimecode();

  // Engine reset, with the contact card open.
  devices_->Contacts.OpenContactCard(devices_->ContactSettings);
  if (!devices_->Contacts.LastError().empty()) host_.Report(devices_->Contacts.LastError());
  engine_->SetDebugTime(false, 0.0);
  engine_->Blackout();

  // The character screen and the main window.
  screen_ = std::make_unique<ChScreen>();
  screen_->LoadColors(env_->ProgramIni, host_.DesktopWidth());
  screen_->SetBeep(env_->BeepOn);
  screen_->AttachStatusBar(&host_);
  windows_ = std::make_unique<ChWindowManager>(*screen_);
  mainWindow_ = std::make_unique<ChWindow>(*windows_);
  mainWindow_->Init(nullptr, kProductName, winstyle::Bare, 0, 0, kGridColumns - 1, kGridRows - 1);
  mainWindow_->Open();
  router_ = std::make_unique<EventRouter>(*windows_, static_cast<RouterHooks&>(*this));
  context_ = std::make_unique<ScreenContext>(ScreenContext{
      *screen_, *windows_, services_, *data_, *env_, *engine_, *runner_, *cueActions_, *schedule_,
      mailbox_});
  mainMenu_ = std::make_unique<MainMenu>(*context_, *mainWindow_, static_cast<MainMenuActions&>(*this));
  mainMenu_->InstallPage(1);
  runScreens_ = std::make_unique<ShowRunScreens>(*context_);
  runPlayback_ = std::make_unique<RunPlayback>(sound_->Player(), *devices_->RecorderView);
  runScreens_->Run().SetPlaybackSource(runPlayback_.get());
  calendarEditors_ = std::make_unique<CalendarEditors>(*context_);
  cueEditor_ = std::make_unique<CueEditor>(*context_, nullptr);
  chaseEditor_ = std::make_unique<ChaseEditor>(*context_);
  dataSets_ = std::make_unique<DataSetScreen>(*context_);
  outputSettings_ = std::make_unique<OutputSettingsScreen>(*context_);
  dataSets_->afterLoad = [this](const LoadAllResult& result) { DataSetLoaded(result); };
  sceneEditor_ = std::make_unique<SceneEditor>(*context_, nullptr);
  editorLinks_ = std::make_unique<EditorLinks>(*context_, *sceneEditor_, *chaseEditor_, *dataSets_);
  sceneEditor_->SetLinks(editorLinks_.get());
  chaseEditor_->SetLinks(editorLinks_.get());
  cueEditor_->SetLinks(editorLinks_.get());
  // The cue editor's port fields accept the ports up to the highest one opened.
  cueEditor_->SetLastOpenPort([this] { return devices_->Serial.LastOpenPort(); });
  cueEditorLive_ = std::make_unique<CueEditorLive>(
      *engine_, soundRequests_, sound_->Player(), *timecode_, *runScreens_, *runPlayback_,
      [this] { return artnet_ && artnet_->Running(); });
  cueEditor_->SetLiveLinks(cueEditorLive_.get());
  timecodeScreen_ = std::make_unique<TimecodeGeneratorScreen>(*context_, *timecode_);
  soundScreen_ = std::make_unique<SoundFileScreen>(*context_, sound_->Sender());
  remote_->Open(RemoteTargets{*data_, *engine_, *runner_, mailbox_, *runScreens_, *windows_});

  for (const std::string& line : ReopenSerialPorts(*devices_, env_->Env)) host_.Report(line);
  clearRxData_ = env_->DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
  env_->ReloadHooks.SetClearRxData = [this](bool on) { clearRxData_ = on; };

  if (options_.StartArtnet) StartArtnet();
  settings_ = std::make_unique<SystemSettings>(SystemSettingsParts{
      *env_, *data_, *engine_, *timecode_, *devices_, *remote_, *screen_, host_, services_,
      artnet_.get(), [this] { ApplyDataSetSettings(); },
      [this] { return runner_->LastManualRun(); }});
  host_.SetSplashLabel("");
}

// Settings that follow the data set.
void Application::ApplyDataSetSettings() {
  cueActions_->SetExtendedInputs(env_->Env.ExtInputs != 0);
  contactScan_->SetNumberedInputs(env_->Env.ExtInputs != 0);
  contactScan_->SetLowSensitivity(env_->Env.InputWidth != 0);
  schedule_->SetAreaNo(env_->AreaNo);
}

void Application::DataSetLoaded(const LoadAllResult& result) {
  const LastRunParams& start = result.Env.StartParams;
  engine_->WithLock([&](Composition&) {
    CueRunnerState& s = runner_->State();
    s.Program = start.Program;
    s.TopCue = start.TopLine;
    s.EndCue = start.EndLine;
    s.Mode = start.RunMode;
    runner_->Saved() = SavedRun{start.Program, start.TopLine, start.EndLine, start.RunMode};
    ApplyDataSetSettings();
  });
  clearRxData_ = env_->DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
}

void Application::LoadDataSet() {
  // Saves killed between writing and renaming left their temporary files; only one
  // program runs on this folder, so no process of theirs can still be writing.
  RemoveLeftoverTempFiles(env_->DataFolder);
  LoadAllResult result;
  bool loaded = LoadAll(env_->DataFolder, *data_, env_->Env, result);
  env_->BeepOn = result.Env.Beep;
  const LastRunParams& start = result.Env.StartParams;
  CueRunnerState& s = runner_->State();
  s.Program = start.Program;
  s.TopCue = start.TopLine;
  s.EndCue = start.EndLine;
  s.Mode = start.RunMode;
  runner_->Saved() = SavedRun{start.Program, start.TopLine, start.EndLine, start.RunMode};
  ReportUnreadable(DataFilePath(env_->DataFolder, DataFile::Env), result.Env.Unreadable);
  if (loaded) return;
  if (result.FailedProblem.IsUnreadable()) {
    // No initialising: it would write defaults over every other file of the data set,
    // and the unreadable one stays as it is anyway. The program goes on with defaults.
    ReportUnreadable(result.FailedPath, result.FailedProblem);
    return;
  }

  // The question names no file: the status line says which one failed while it is asked.
  host_.ShowMessage("データファイルが読み込めません: " + result.FailedPath);
  Dialogs& ask = host_.Ask();
  bool initialise = options_.InitIfMissing ||
                    (ask.AskYesNo("データファイルが読み込めません\nデータを初期化しますか?") &&
                     ask.AskYesNo("本当に初期化していいですか?"));
  if (!initialise) {
    host_.ShowMessage(kNoDataLoadedMessage);
    return;
  }
  host_.ShowMessage("");
  std::string failed;
  if (!env_->InitialiseDataSet(*data_, runner_->LastManualRun(), &failed)) {
    host_.Report("保存に失敗しました: " + failed);  // the files stay as they were
    return;
  }
  ask.ShowInfo("データを初期化しました");
}

void Application::ReportUnreadable(const std::string& path, const FileProblem& problem) {
  if (!problem.IsUnreadable()) return;
  const std::string text = std::string(kCannotReadFile) + path + " (" + problem.Reason() + ")";
  host_.ShowMessage(text);
  host_.Report(text);
}

// The MTC sender runs from here to the close; reading and the generator follow the code type
// of the data set, and again after a reload of its settings.
void Application::StartTimecode() {
  mtcThread_->Start();
  timecode_->Initialise(env_->TimeCodeType);
  const int genLevel = env_->Env.GenLevel;
  const int timeUnit = env_->Env.TimeUnit;
  engine_->WithLock([&](Composition&) {
    timecode_->SetGenLevel(genLevel);
    timecode_->SetTimeUnit(timeUnit);
  });
  if (!timecode_->AudioError().empty()) host_.Report("time code: " + timecode_->AudioError());
  env_->ReloadHooks.ReleaseTimeCode = [this] { timecode_->Release(); };
  env_->ReloadHooks.InitialiseTimeCode = [this](int type) { timecode_->Initialise(type); };
}

void Application::StopTimecode() {
  timecode_->Release();
  mtcThread_->Terminate();
}

void Application::StartArtnet() {
  ArtnetSettings settings;
  settings.DebugMode = env_->ProgramIni.ReadBool(kGeneral, "DebugMode", false);
  settings.Destination = env_->ProgramIni.ReadString(kGeneral, "ArtnetDestination", "");
  settings.BindAddress = env_->ProgramIni.ReadString(kGeneral, "ArtnetBindAddress", "0.0.0.0");
  settings.InputSenders = env_->ProgramIni.ReadString(kGeneral, "ArtnetInputSenders", "");
  settings.RealtimePriority = env_->ProgramIni.ReadInteger(kGeneral, "ArtnetRealtimePriority", 0);
  artnet_ = std::make_unique<TArtnetThread>(settings, artnetSocket_, artnetClock_,
                                            ReadHostAddresses());
  artnet_->SetNodeNames(kProductName, kProductName);
  ola_ = std::make_unique<OlaPorts>(OlaSettings::Read(env_->ProgramIni));
  artnet_->SetOnFrame([this](uint8_t* out) {
    engine_->EngineFrame(out, artnet_->FrameNumber());
    ola_->OfferFrame(out);  // a hand-over only: olad is served by its own thread
  });
  artnet_->SetOnInput([this](const uint8_t* in) {
    engine_->TakeInput(ola_->MergeInput(in));
    engine_->SetInputReceived(artnet_->InReceived(0) || ola_->InputAlive());
  });
  artnet_->SetInUniverse(0, static_cast<uint32_t>(env_->RxUniverse));
  artnet_->SetOutUniverse(0, static_cast<uint32_t>(env_->TxUniverse));
  artnet_->SetInEnabled(0, true);
  // A venue with only a USB interface or sACN switches the ArtDmx output off.
  artnet_->SetOutEnabled(0, env_->ProgramIni.ReadInteger(kGeneral, "ArtnetOutput", 1) != 0);
  env_->ReloadHooks.SetArtNetPortAddresses = [this](int rx, int tx) {
    artnet_->SetInUniverse(0, static_cast<uint32_t>(rx));
    artnet_->SetOutUniverse(0, static_cast<uint32_t>(tx));
  };
  // The frames start on the engine's tick 0 so that every frame carries one tick. Both
  // clocks read steady_clock: the engine's milliseconds are a time point of the node's.
  const int64_t tickBaseMs = engine_->StartTicks();
  ola_->Start();
  artnet_->Start(ArtnetClock::TimePoint(std::chrono::milliseconds(tickBaseMs)));
  artnet_->SendPoll();
  if (artnet_->RealtimeError() != 0)
    host_.Report("Art-Net: リアルタイム優先度 " + std::to_string(settings.RealtimePriority) +
                 " を使えません: " + std::generic_category().message(artnet_->RealtimeError()));

  // Only after the output runs: a box may wait for an operator who is not there.
  if (!artnet_->StartupNotice().empty()) host_.ShowMessage(artnet_->StartupNotice());
  if (!artnet_->InitError().empty()) {
    host_.Ask().ShowError(artnet_->InitError(), kArtnetInitErrorCaption);
    artnet_->ClearInitError();
  }
}

void Application::FormShow() {
  host_.CloseSplash();
  host_.SetCaption(kProductName);
  WindowPlacement placement;
  placement.Left = env_->ProgramIni.ReadInteger(kGeneral, "WinLeft", 0);
  placement.Top = env_->ProgramIni.ReadInteger(kGeneral, "WinTop", 0);
  placement.Width = env_->ProgramIni.ReadInteger(kGeneral, "WinWidth", 800);
  placement.Height = env_->ProgramIni.ReadInteger(kGeneral, "WinHeight", 600);
  placement.State = env_->ProgramIni.ReadInteger(kGeneral, "WinState", 0);
  host_.SetPlacement(placement);
  int width = 0, height = 0;
  host_.ClientSize(width, height);
  screen_->Resize(width, height);
  mainMenu_->DrawPage();

  autoCount_ = 50;
  engine_->SetOutputBusy(false);
  mailbox_.AcceptTimer = false;
  mailbox_.AcceptInputs = true;
  mailbox_.AcceptTimecode = false;
  tickEnabled_ = true;
  host_.SetTickInterval(tickInterval_);
  host_.PaintCells();
  remote_->StartOscListener();
}

}  // namespace qzt
