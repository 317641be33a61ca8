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
  if (mainMenu_ && MainWindowActive()) mainMenu_->DrawClosing();
  host_.RepaintForm();
  engine_->SetOutputBusy(true);
  tickEnabled_ = false;
  devices_->Close();

  env_->WriteBoolBoth(kComPortSection, kClearRxDataKey, clearRxData_);
  env_->WriteIntegerBoth(kMidiPortSection, kOutDriverKey,
                         env_->DataSetIni.ReadInteger(kMidiPortSection, kOutDriverKey, 0));
  env_->WriteIntegerBoth(kMidiPortSection, kInDriverKey,
                         env_->DataSetIni.ReadInteger(kMidiPortSection, kInDriverKey, 0));
  env_->WriteIntegerBoth(kOscSection, kLocalPortKey,
                         env_->DataSetIni.ReadInteger(kOscSection, kLocalPortKey, kDefaultOscLocalPort));
  env_->WriteSntpServerList(env_->ReadSntpServerList());

  if (artnet_) artnet_->Terminate();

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

void Application::OpenRunScreen(int clock) {
  runScreens_->OpenRunScreen(mainWindow_.get(), clock, RunKindManual);
}

void Application::OpenTimeTableRunScreen() {
  runScreens_->OpenTimeTableRunScreen(mainWindow_.get(), ScheduleOpening::FromMenu);
}

void Application::OpenEventResponseScreen() {
  runScreens_->OpenEventResponseScreen(mainWindow_.get());
}

}  // namespace qzt
