// Closing the program: the questions, then every device off and every setting saved.
#include <vector>

#include "app/Application.h"
#include "showdata/DataSetFiles.h"
#include "util/TextFormat.h"

namespace qzt {

bool Application::FormCloseQuery() {
  bool allow = true;
  if (env_->NotAskClose) {
    if (screens_.runScreens->RunWindow()) screens_.runScreens->CloseRunScreen();
    if (screens_.runScreens->TimeTableRunWindow()) screens_.runScreens->StopTimeTableRun();
    if (screens_.windows->Active()) screens_.windows->Active()->Open();
  } else {
    Dialogs& ask = screens_.services.Ask();
    ChWindow* active = screens_.windows->Active();
    if (active && active == screens_.runScreens->RunWindow()) {
      bool running = engine_.engine->WithLock(
          [&](Composition&) { return engine_.runner->State().Counting; });
      if (!running || ask.Confirm("停止していいですか ?"))
        screens_.runScreens->CloseRunScreen();
      else
        allow = false;
    }
    active = screens_.windows->Active();
    if (active && active == screens_.runScreens->TimeTableRunWindow())
      screens_.runScreens->StopTimeTableRun();
    if (screens_.windows->Active() == screens_.mainWindow.get() && allow)
      allow = ask.Confirm(std::string(kProductName) + " を終了しますか?");
  }
  front_.host.RepaintForm();
  return allow;
}

void Application::FormClose() {
  if (closing_) return;
  closing_ = true;
  // Every screen still open stores its edits through its own save, whatever ended the
  // program (SIGTERM, SIGINT, a desktop logout, F12): the editors, the schedule editors, the
  // output settings and the response screen.
  screens_.windows->EndProgram();
  if (screens_.mainMenu && MainWindowActive()) screens_.mainMenu->DrawClosing();
  front_.host.RepaintForm();
  engine_.engine->SetOutputBusy(true);
  tickEnabled_ = false;
  devices_.venue->Serial.CloseSerialPorts();
  devices_.remote->Close();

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
  if (!SaveSntpSettings(*devices_.venue, *env_))
    front_.host.Report("保存に失敗しました: " + env_->DataFolder + kSntpLogFileName);

  devices_.StopNetwork();
  // The engine that served the sound requests has stopped: the sounds close directly.
  devices_.sound->Close();
  devices_.venue->Contacts.CloseContactCard();

  WindowPlacement placement;
  if (front_.host.GetPlacement(placement)) {
    env_->ProgramIni.WriteInteger(kGeneral, "WinState", placement.State);
    env_->ProgramIni.WriteInteger(kGeneral, "WinLeft", placement.Left);
    env_->ProgramIni.WriteInteger(kGeneral, "WinTop", placement.Top);
    env_->ProgramIni.WriteInteger(kGeneral, "WinWidth", placement.Width);
    env_->ProgramIni.WriteInteger(kGeneral, "WinHeight", placement.Height);
  }
  screens_.screen->SaveColors(env_->ProgramIni);
  // The last manual run goes into the ENV record.
  {
    const LastRunParams last =
        engine_.engine->WithLock([&](Composition&) { return engine_.runner->LastManualRun(); });
    std::vector<std::string> failed;
    if (!env_->SaveAllSettings(last, &failed))
      for (const std::string& path : failed)
        front_.host.Report("保存に失敗しました: " + path);
  }
  front_.host.Report("closed");
}

// ---------------------------------------------------------------- router and menu hooks

void Application::Quit() { front_.host.RequestClose(); }

void Application::RequestQuit() { front_.host.RequestClose(); }

void Application::ShowMainMenuPage(int page) {
  screens_.mainMenu->InstallPage(page);
  screens_.mainMenu->DrawPage();
}

void Application::MainWindowRedrawn() { engine_.mailbox.AcceptInputs = true; }

void Application::ToggleHold() {
  engine_.engine->ToggleOutputHold();
  if (screens_.screen->BeepEnabled()) front_.host.Beep(BeepSound::Exclamation);
}

void Application::OpenSceneEditor() { screens_.sceneEditor->Open(screens_.mainWindow.get(), -1); }

void Application::OpenRunScreen(int clock) {
  screens_.runScreens->OpenRunScreen(screens_.mainWindow.get(), clock, RunKindManual);
}

void Application::OpenTimeTableRunScreen() {
  screens_.runScreens->OpenTimeTableRunScreen(screens_.mainWindow.get(), ScheduleOpening::FromMenu);
}

void Application::OpenEventResponseScreen() {
  screens_.runScreens->OpenEventResponseScreen(screens_.mainWindow.get());
}

void Application::OpenAnnualTimerEditor() {
  screens_.calendarEditors->OpenAnnualTimerEditor(screens_.mainWindow.get());
}
void Application::OpenCueEditor() { screens_.cueEditor->Open(screens_.mainWindow.get()); }
void Application::OpenChaseEditor() { screens_.chaseEditor->Open(screens_.mainWindow.get(), -1); }
void Application::OpenDataSetManager() {
  screens_.dataSets->Open(screens_.mainWindow.get(), DataSetMode::SaveLoad);
}

void Application::OpenOutputSettings(OutputTable table) {
  screens_.outputSettings->Open(screens_.mainWindow.get(), table);
}

void Application::OpenSoundFileScreen() {
  screens_.soundScreen->Open(screens_.mainWindow.get());
}

void Application::OpenTimecodeGeneratorScreen() {
  screens_.timecodeScreen->Open(screens_.mainWindow.get());
}

void Application::OpenRecorderScreen() {
  if (!screens_.recorderScreen)
    screens_.recorderScreen =
        std::make_unique<RecorderScreen>(*screens_.context, *devices_.venue->RecorderView);
  screens_.recorderScreen->Open(screens_.windows->Active());
}

// The dialog is modal: while it is open the tick starts no requested run. The serial ports
// take its settings when it closes.
void Application::OpenSystemSettings() {
  ModalCount::Scope modal(screens_.modals);
  screens_.settings->Show();
  if (front_.host.ShowSystemSettings(*screens_.settings)) screens_.settings->Close();
}

}  // namespace qzt
