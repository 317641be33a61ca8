// Creating the program's objects in their fixed order, loading the data set, and showing the
// main window.
#include <charconv>
#include <chrono>
#include <system_error>

#include "app/Application.h"
#include "io/ArtnetAddresses.h"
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
    : options_(std::move(options)), front_{host} {
  engine_.mailbox.OnPost = [this] { mainWake_.Raise(); };
  mainQueue_.SetWake([this] { mainWake_.Raise(); });
}

// The parts go in turns, each before anything it reaches: first the threads that call into
// the engine, then the remote devices' threads, which reach the engine, the runner and the
// screens; the system settings; the network and the clock setter; the screens; the audio
// parts (sound and time code before the audio system); the cue parts before the venue
// devices they drive; the engine's core and the settings go last, with the members.
Application::~Application() {
  devices_.StopNetwork();
  devices_.remote.reset();
  screens_.settings.reset();
  devices_.ReleaseNetwork();
  screens_.Release();
  devices_.ReleaseAudio();
  engine_.ReleaseCueParts();
  devices_.venue.reset();
}

void Application::FormCreate() {
  front_.host.SetSplashLabel("初期化中...");

  // The two INI files and the settings.
  env_ = std::make_unique<EnvironmentData>(options_.ProgramFolder);
  ReportUnreadable(env_->ProgramIni.Path(), env_->ProgramIni.Problem());
  ReportUnreadable(env_->DataSetIni.Path(), env_->DataSetIni.Problem());
  int stored = env_->ProgramIni.ReadInteger("General", "version", 0);
  int own = OwnVersionNumber();
  if (stored < own) env_->ProgramIni.WriteInteger("General", "version", own);
  versionLine_ = " " + env_->Copyright + "  V" + ProductVersionText() + " ";
  tickInterval_ = 60;

  front_.host.SetSplashLabel("データ読み込み中...");
  // The engine and what it drives, in turns: each part after what it needs.
  engine_.BuildCore(env_->ChasePartCount());
  devices_.venue = MakeDevices(*env_, options_.DryRunClock);
  sntp_ = devices_.venue->SntpAdjuster.get();
  env_->ReloadHooks.SetSntpServers = [this](const std::vector<std::string>& servers) {
    devices_.venue->Sntp->SetServers(servers);
  };
  devices_.remote =
      std::make_unique<RemoteDevices>(*env_, front_.host, [this] { mainWake_.Raise(); });
  CueDevices cueDevices = devices_.venue->ForCues();
  cueDevices.Midi = &devices_.remote->Midi();
  engine_.BuildCueActions(cueDevices, env_->DataFolder);
  devices_.sound =
      std::make_unique<SoundServices>(*engine_.data, engine_.soundRequests, env_->DataFolder);
  engine_.BuildRunnerOutputs(&devices_.venue->Recorder, &devices_.sound->Player());
  engine_.BuildSchedule(&devices_.venue->Contacts);
  EngineStepSet steps = engine_.Steps();
  devices_.BuildTimecode(env_->ProgramIni, *engine_.engine);
  steps.Timecode = devices_.timecode.get();
  steps.Sound = &devices_.sound->Player();
  if (std::string error; !devices_.sound->Start(*devices_.audio, error)) {
    front_.host.Report(error);
    front_.host.ShowMessage(error);
  }
  if (const std::string reason = devices_.audio->FallbackReason(); !reason.empty()) {
    front_.host.Report("audio: null device (" + reason + ")");
    front_.host.ShowMessage("オーディオ: null デバイス (" + reason + ")");
  }
  engine_.runner->SetTimecode(devices_.timecode.get());
  engine_.engine->SetSteps(steps);
  engine_.engine->SetCueActions(engine_.cueActions.get());
  engine_.engine->SetRecorder(&devices_.venue->Recorder);

  LoadDataSet();

  ApplyDataSetSettings();
  StartTimecode();

  // Engine reset, with the contact card open.
  devices_.venue->Contacts.OpenContactCard(devices_.venue->ContactSettings);
  if (!devices_.venue->Contacts.LastError().empty())
    front_.host.Report(devices_.venue->Contacts.LastError());
  engine_.engine->SetDebugTime(false, 0.0);
  engine_.engine->Blackout();

  // The character screen, the main window and every screen.
  screens_.Build(front_.host, *env_, kProductName,
                 ScreenStack::Hooks{static_cast<RouterHooks&>(*this),
                                    static_cast<MainMenuActions&>(*this),
                                    [this](const LoadAllResult& result) { DataSetLoaded(result); }},
                 engine_, devices_);
  devices_.remote->Open(RemoteTargets{*engine_.data, *engine_.engine, *engine_.runner,
                                      engine_.mailbox, *screens_.runScreens, *screens_.windows});

  for (const std::string& line : ReopenSerialPorts(*devices_.venue, env_->Env))
    front_.host.Report(line);
  clearRxData_ = env_->DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
  env_->ReloadHooks.SetClearRxData = [this](bool on) { clearRxData_ = on; };

  if (options_.StartArtnet) StartArtnet();
  screens_.settings = std::make_unique<SystemSettings>(SystemSettingsParts{
      *env_, *engine_.data, *engine_.engine, *devices_.timecode, *devices_.venue,
      *devices_.remote, *screens_.screen, front_.host, screens_.services, devices_.artnet.get(),
      [this] { ApplyDataSetSettings(); },
      [this] { return engine_.runner->LastManualRun(); }});
  front_.host.SetSplashLabel("");
}

// Settings that follow the data set.
void Application::ApplyDataSetSettings() {
  engine_.cueActions->SetExtendedInputs(env_->Env.ExtInputs != 0);
  engine_.contactScan->SetNumberedInputs(env_->Env.ExtInputs != 0);
  engine_.contactScan->SetLowSensitivity(env_->Env.InputWidth != 0);
  engine_.schedule->SetAreaNo(env_->AreaNo);
}

void Application::DataSetLoaded(const LoadAllResult& result) {
  const LastRunParams& start = result.Env.StartParams;
  engine_.engine->WithLock([&](Composition&) {
    CueRunnerState& s = engine_.runner->State();
    s.Program = start.Program;
    s.TopCue = start.TopLine;
    s.EndCue = start.EndLine;
    s.Mode = start.RunMode;
    engine_.runner->Saved() = SavedRun{start.Program, start.TopLine, start.EndLine, start.RunMode};
    ApplyDataSetSettings();
  });
  clearRxData_ = env_->DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
}

void Application::LoadDataSet() {
  // Saves killed between writing and renaming left their temporary files; only one
  // program runs on this folder, so no process of theirs can still be writing.
  RemoveLeftoverTempFiles(env_->DataFolder);
  LoadAllResult result;
  bool loaded = LoadAll(env_->DataFolder, *engine_.data, env_->Env, result);
  env_->BeepOn = result.Env.Beep;
  const LastRunParams& start = result.Env.StartParams;
  CueRunnerState& s = engine_.runner->State();
  s.Program = start.Program;
  s.TopCue = start.TopLine;
  s.EndCue = start.EndLine;
  s.Mode = start.RunMode;
  engine_.runner->Saved() = SavedRun{start.Program, start.TopLine, start.EndLine, start.RunMode};
  ReportUnreadable(DataFilePath(env_->DataFolder, DataFile::Env), result.Env.Unreadable);
  if (loaded) return;
  if (result.FailedProblem.IsUnreadable()) {
    // No initialising: it would write defaults over every other file of the data set,
    // and the unreadable one stays as it is anyway. The program goes on with defaults.
    ReportUnreadable(result.FailedPath, result.FailedProblem);
    return;
  }

  // The question names no file: the status line says which one failed while it is asked.
  front_.host.ShowMessage("データファイルが読み込めません: " + result.FailedPath);
  Dialogs& ask = front_.host.Ask();
  bool initialise = options_.InitIfMissing ||
                    (ask.AskYesNo("データファイルが読み込めません\nデータを初期化しますか?") &&
                     ask.AskYesNo("本当に初期化していいですか?"));
  if (!initialise) {
    front_.host.ShowMessage(kNoDataLoadedMessage);
    return;
  }
  front_.host.ShowMessage("");
  std::string failed;
  if (!env_->InitialiseDataSet(*engine_.data, engine_.runner->LastManualRun(), &failed)) {
    front_.host.Report("保存に失敗しました: " + failed);  // the files stay as they were
    return;
  }
  ask.ShowInfo("データを初期化しました");
}

void Application::ReportUnreadable(const std::string& path, const FileProblem& problem) {
  if (!problem.IsUnreadable()) return;
  const std::string text = std::string(kCannotReadFile) + path + " (" + problem.Reason() + ")";
  front_.host.ShowMessage(text);
  front_.host.Report(text);
}

// The MTC sender runs from here to the close; reading and the generator follow the code type
// of the data set, and again after a reload of its settings.
void Application::StartTimecode() {
  devices_.mtcThread->Start();
  devices_.timecode->Initialise(env_->TimeCodeType);
  const int genLevel = env_->Env.GenLevel;
  const int timeUnit = env_->Env.TimeUnit;
  engine_.engine->WithLock([&](Composition&) {
    devices_.timecode->SetGenLevel(genLevel);
    devices_.timecode->SetTimeUnit(timeUnit);
  });
  if (!devices_.timecode->AudioError().empty())
    front_.host.Report("time code: " + devices_.timecode->AudioError());
  env_->ReloadHooks.ReleaseTimeCode = [this] { devices_.timecode->Release(); };
  env_->ReloadHooks.InitialiseTimeCode = [this](int type) { devices_.timecode->Initialise(type); };
}

void Application::StopTimecode() {
  devices_.timecode->Release();
  devices_.mtcThread->Terminate();
}

void Application::StartArtnet() {
  ArtnetSettings settings;
  settings.DebugMode = env_->ProgramIni.ReadBool(kGeneral, "DebugMode", false);
  settings.Destination = env_->ProgramIni.ReadString(kGeneral, "ArtnetDestination", "");
  settings.BindAddress = env_->ProgramIni.ReadString(kGeneral, "ArtnetBindAddress", "0.0.0.0");
  settings.InputSenders = env_->ProgramIni.ReadString(kGeneral, "ArtnetInputSenders", "");
  settings.RealtimePriority = env_->ProgramIni.ReadInteger(kGeneral, "ArtnetRealtimePriority", 0);
  devices_.artnet = std::make_unique<TArtnetThread>(settings, *devices_.artnetSocket,
                                                    *devices_.artnetClock, ReadHostAddresses());
  devices_.artnet->SetNodeNames(kProductName, kProductName);
  devices_.ola = std::make_unique<OlaPorts>(OlaSettings::Read(env_->ProgramIni));
  devices_.artnet->SetOnFrame([this](uint8_t* out) {
    engine_.engine->EngineFrame(out, devices_.artnet->FrameNumber());
    devices_.ola->OfferFrame(out);  // a hand-over only: olad is served by its own thread
  });
  devices_.artnet->SetOnInput([this](const uint8_t* in) {
    engine_.engine->TakeInput(devices_.ola->MergeInput(in));
    engine_.engine->SetInputReceived(devices_.artnet->InReceived(0) || devices_.ola->InputAlive());
  });
  devices_.artnet->SetInUniverse(0, static_cast<uint32_t>(env_->RxUniverse));
  devices_.artnet->SetOutUniverse(0, static_cast<uint32_t>(env_->TxUniverse));
  devices_.artnet->SetInEnabled(0, true);
  // A venue with only a USB interface or sACN switches the ArtDmx output off.
  devices_.artnet->SetOutEnabled(0, env_->ProgramIni.ReadInteger(kGeneral, "ArtnetOutput", 1) != 0);
  env_->ReloadHooks.SetArtNetPortAddresses = [this](int rx, int tx) {
    devices_.artnet->SetInUniverse(0, static_cast<uint32_t>(rx));
    devices_.artnet->SetOutUniverse(0, static_cast<uint32_t>(tx));
  };
  // The frames start on the engine's tick 0 so that every frame carries one tick. Both
  // clocks read steady_clock: the engine's milliseconds are a time point of the node's.
  const int64_t tickBaseMs = engine_.engine->StartTicks();
  devices_.ola->Start();
  devices_.artnet->Start(ArtnetClock::TimePoint(std::chrono::milliseconds(tickBaseMs)));
  devices_.artnet->SendPoll();
  if (devices_.artnet->RealtimeError() != 0)
    front_.host.Report("Art-Net: リアルタイム優先度 " + std::to_string(settings.RealtimePriority) +
                       " を使えません: " +
                       std::generic_category().message(devices_.artnet->RealtimeError()));

  // Only after the output runs: a box may wait for an operator who is not there.
  if (!devices_.artnet->StartupNotice().empty())
    front_.host.ShowMessage(devices_.artnet->StartupNotice());
  if (!devices_.artnet->InitError().empty()) {
    front_.host.Ask().ShowError(devices_.artnet->InitError(), kArtnetInitErrorCaption);
    devices_.artnet->ClearInitError();
  }
}

void Application::FormShow() {
  front_.host.CloseSplash();
  front_.host.SetCaption(kProductName);
  WindowPlacement placement;
  placement.Left = env_->ProgramIni.ReadInteger(kGeneral, "WinLeft", 0);
  placement.Top = env_->ProgramIni.ReadInteger(kGeneral, "WinTop", 0);
  placement.Width = env_->ProgramIni.ReadInteger(kGeneral, "WinWidth", 800);
  placement.Height = env_->ProgramIni.ReadInteger(kGeneral, "WinHeight", 600);
  placement.State = env_->ProgramIni.ReadInteger(kGeneral, "WinState", 0);
  front_.host.SetPlacement(placement);
  int width = 0, height = 0;
  front_.host.ClientSize(width, height);
  screens_.screen->Resize(width, height);
  screens_.mainMenu->DrawPage();

  autoCount_ = 50;
  engine_.engine->SetOutputBusy(false);
  engine_.mailbox.AcceptTimer = false;
  engine_.mailbox.AcceptInputs = true;
  engine_.mailbox.AcceptTimecode = false;
  tickEnabled_ = true;
  front_.host.SetTickInterval(tickInterval_);
  front_.host.PaintCells();
  devices_.remote->StartOscListener();
}

}  // namespace qzt
