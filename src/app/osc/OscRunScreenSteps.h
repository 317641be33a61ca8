#pragma once
// The main-thread half of the remote commands: the echo line on the status bar and the
// trigger run on the cue program run screen.
#include "app/AppHost.h"
#include "app/osc/OscCommands.h"
#include "screens/ShowRunScreens.h"
#include "ui/ChWindow.h"

namespace qzt {

class OscRunScreenSteps final : public OscScreenSteps {
 public:
  OscRunScreenSteps(AppHost& host, ShowRunScreens& screens, ChWindowManager& windows,
                    Engine& engine, CueRunner& runner)
      : host_(host), screens_(screens), windows_(windows), engine_(engine), runner_(runner) {}

  void ShowEcho(const std::string& line) override;
  void CloseRunScreen() override;
  void OpenTriggerRun(int program, int top, int end) override;
  void PressEnterOnRunScreen() override;

 private:
  AppHost& host_;
  ShowRunScreens& screens_;
  ChWindowManager& windows_;
  Engine& engine_;
  CueRunner& runner_;
};

}  // namespace qzt
