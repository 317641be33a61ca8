// Closing the program: the questions, then every device off and every setting saved.
#include <vector>

#include "app/Application.h"
#include "showdata/DataSetFiles.h"
#include "util/TextFormat.h"

namespace qzt {

bool Application::FormCloseQuery() {
  bool allow = true;
  if (env_->NotAskClose) {
    if (runScreens_->RunWindow()) runScreens_->CloseRunScreen();
    if (runScreens_->TimeTableRunWindow()) runScreens_->StopTimeTableRun();
    if (windows_->Active()) windows_->Active()->Open();
  } else {
    Dialogs& ask = services_.Ask();
    if (windows_->Active() && windows_->Active() == runScreens_->RunWindow()) {
      bool running = engine_->WithLock([&](Composition&) { return runner_->State().Counting; });
      if (!running || ask.Confirm("停止していいですか ?"))
        runScreens_->CloseRunScreen();
      else
        allow = false;
    }
    if (windows_->Active() && windows_->Active() == runScreens_->TimeTableRunWindow())
      runScreens_->StopTimeTableRun();
    if (windows_->Active() == mainWindow_.get() && allow)
      allow = ask.Confirm(std::string(kProductName) + " を終了しますか?");
  }
  host_.RepaintForm();
  return allow;
}

void Application::FormClose() {
  if (closing_) return;
  closing_ = true;
  // Every screen still open stores its edits through its own save, whatever ended the
  // program (SIGTERM, SIGINT, a desktop logout, F12): the editors, the schedule editors, the
  // output settings and the response screen.
  windows_->EndProgram();
  if (mainMenu_ && MainWindowActive()) mainMenu_->DrawClosing();
  host_.RepaintForm();
  engine_->SetOutputBusy(true);
  tickEnabled_ = false;
  devices_->Serial.CloseSerialPorts();
  remote_->Close();

  env_->WriteBoolBoth(kComPortSection, kClearRxDataKey, clearRxData_);
  env_->WriteIntegerBoth(kMidiPortSection, kOutDriverKey,
                         env_->DataSetIni.ReadInteger(kMidiPortSection, kOutDriverKey, 0));
  env_->WriteIntegerBoth(kMidiPortSection, kInDriverKey,
                         env_->DataSetIni.ReadInteger(kMidiPortSection, kInDriverKey, 0));
  for (const char* key : {kOutNameKey, kInNameKey})
    if (env_->DataSetIni.ValueExists(kMidiPortSection, key))
      env_->WriteStringBoth(kMidiPortSection, key, env_->DataSetIni.ReadString(kMidiPortSection, key, ""));
  env_->WriteIntegerBoth(kOscSection, kLocalPortKey,
                         env_->DataSetIni.ReadInteger(kOscSection, kLocalPortKey, kDefaultOscLocalPort));
  StopTimecode();
  // Waits for an adjustment still asking its servers, so that its line reaches the log.
  if (!SaveSntpSettings(*devices_, *env_))
    host_.Report("保存に失敗しました: " + env_->DataFolder + kSntpLogFileName);

  if (artnet_) artnet_->Terminate();
  if (ola_) ola_->Terminate();
  // The engine that served the sound requests has stopped: the sounds close directly.
  sound_->Close();
  devices_->Contacts.CloseContactCard();

  WindowPlacement placement;
  if (host_.GetPlacement(placement)) {
    env_->ProgramIni.WriteInteger(kGeneral, "WinState", placement.State);
    env_->ProgramIni.WriteInteger(kGeneral, "WinLeft", placement.Left);
    env_->ProgramIni.WriteInteger(kGeneral, "WinTop", placement.Top);
    env_->ProgramIni.WriteInteger(kGeneral, "WinWidth", placement.Width);
    env_->ProgramIni.WriteInteger(kGeneral, "WinHeight", placement.Height);
  }
  screen_->SaveColors(env_->ProgramIni);
  // The last manual run goes into the ENV record.
  {
    const LastRunParams last =
        engine_->WithLock([&](Composition&) { return runner_->LastManualRun(); });
    std::vector<std::string> failed;
    if (!env_->SaveAllSettings(last, &failed))
      for (const std::string& path : failed) host_.Report("保存に失敗しました: " + path);
  }
  host_.Report("closed");
}

// ---------------------------------------------------------------- router and menu hooks

void Application::Quit() { host_.RequestClose(); }

void Application::RequestQuit() { host_.RequestClose(); }

void Application::ShowMainMenuPage(int page) {
  mainMenu_->InstallPage(page);
  mainMenu_->DrawPage();
}

void Application::MainWindowRedrawn() { mailbox_.AcceptInputs = true; }

void Application::ToggleHold() {
  engine_->ToggleOutputHold();
  if (screen_->BeepEnabled()) host_.Beep(BeepSound::Exclamation);
}

void Application::OpenSceneEditor() { sceneEditor_->Open(mainWindow_.get(), -1); }

void Application::OpenRunScreen(int clock) {
  runScreens_->OpenRunScreen(mainWindow_.get(), clock, RunKindManual);
}

void Application::OpenTimeTableRunScreen() {
  runScreens_->OpenTimeTableRunScreen(mainWindow_.get(), ScheduleOpening::FromMenu);
}

void Application::OpenEventResponseScreen() {
  runScreens_->OpenEventResponseScreen(mainWindow_.get());
}

void Application::OpenAnnualTimerEditor() {
  calendarEditors_->OpenAnnualTimerEditor(mainWindow_.get());
}
void Application::OpenCueEditor() { cueEditor_->Open(mainWindow_.get()); }
void Application::OpenChaseEditor() { chaseEditor_->Open(mainWindow_.get(), -1); }
void Application::OpenDataSetManager() { dataSets_->Open(mainWindow_.get(), DataSetMode::SaveLoad); }

void Application::OpenOutputSettings(OutputTable table) {
  outputSettings_->Open(mainWindow_.get(), table);
}

void Application::OpenSoundFileScreen() {
  soundScreen_->Open(mainWindow_.get());
}

void Application::OpenTimecodeGeneratorScreen() {
  timecodeScreen_->Open(mainWindow_.get());
}

void Application::OpenRecorderScreen() {
  if (!recorderScreen_)
    recorderScreen_ = std::make_unique<RecorderScreen>(*context_, *devices_->RecorderView);
  recorderScreen_->Open(windows_->Active());
}

// The dialog is modal: while it is open the tick starts no requested run. The serial ports
// take its settings when it closes.
void Application::OpenSystemSettings() {
  ModalCount::Scope modal(modals_);
  settings_->Show();
  if (host_.ShowSystemSettings(*settings_)) settings_->Close();
}

}  // namespace qzt
