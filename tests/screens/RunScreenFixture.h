#pragma once
// Everything the run screens work with, wired as the application core wires it, with a
// scripted desktop: dialogs answered from a script, help contexts recorded, a fixed wall
// clock and an engine clock stepped by hand.
#include <memory>
#include <string>
#include <vector>

#include "ScriptedServices.h"
#include "TempFolder.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/TimeTableSchedule.h"
#include "screens/ScreenContext.h"
#include "screens/ShowRunScreens.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {

class ManualEngineClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return monotonicMs; }
  int64_t LocalWallMs() override { return 0; }
  int64_t monotonicMs = 1000;
};

// Records what the runner fires and what a blackout reaches.
class RecordingCuePort : public CueActionPort {
 public:
  void FireCue(int program, int line) override { fired.push_back(program * 10000 + line); }
  void BlackoutDevices() override { ++blackouts; }
  void ServiceOutputs() override {}
  std::vector<int> fired;  // program * 10000 + line
  int blackouts = 0;
};

class RunScreenFixture {
 public:
  RunScreenFixture()
      : data(std::make_unique<ShowData>()),
        env(folder.path(), SettingsAccess::ReadOnly),  // the settings write nothing
        windows(screen),
        mainWindow(windows),
        services(screen),
        engine(*data, mailbox, engineClock, 3),
        runner(*data, engine.Parts(), mailbox),
        cueActions(*data, engine.Parts(), mailbox, CueDevices{}, folder.path()),
        schedule(*data, mailbox),
        context{screen, windows, services, *data, env, engine, runner, cueActions, schedule, mailbox},
        screens(context, [this] { return now; }) {
    screen.Resize(1280, 24 * 50);  // 128 columns, 50 rows
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, 127, 47);
    mainWindow.Open();
    runner.SetCueActions(&port);
    EngineStepSet steps;
    steps.Runner = &runner;
    engine.SetSteps(steps);
    engine.SetCueActions(&port);
    now.Year = 2024;
    now.Month = 6;
    now.Day = 21;
    now.Hour = 13;
    now.Minute = 5;
    now.Second = 9;
    now.Weekday = 5;
  }

  // Program `program` gets cue lines with these numbers (tenths), one second apart.
  void MakeProgram(int program, const std::vector<uint32_t>& cueNos, int16_t type = CueTypeBlank) {
    for (std::size_t i = 0; i < cueNos.size(); ++i) {
      CueLine& line = data->Cues.Lines[program][i];
      line.Type = type;
      line.CueNo = cueNos[i];
      line.StartTime = static_cast<uint32_t>(i) * 100;
    }
  }

  // Sends a key to the active window and returns the handler's result.
  int Press(int key, ShiftState shift = shift::None) {
    ChWindow* active = windows.Active();
    return active && active->keyHandler ? active->keyHandler(key, shift) : handler::None;
  }
  int Refresh() {
    ChWindow* active = windows.Active();
    return active && active->refreshHandler ? active->refreshHandler() : handler::None;
  }
  // One engine cycle `ms` milliseconds after the last.
  void Cycle(int ms = 20) {
    engineClock.monotonicMs += ms;
    uint8_t out[kChannels];
    engine.EngineFrame(out);
  }
  // The runner's state, read as the screens read it.
  CueRunnerState RunState() {
    return engine.WithLock([&](Composition&) { return runner.State(); });
  }

  // `count` cells of the screen from (column, row) as UTF-8.
  std::string Text(int column, int row, int count) const { return screen.Text(column, row, count); }
  // The whole row of the grid.
  std::string Row(int row) const { return screen.Text(0, row, kGridColumns); }

  TempFolder folder;
  std::unique_ptr<ShowData> data;
  EnvironmentData env;
  ChScreen screen;
  ChWindowManager windows;
  ChWindow mainWindow;
  ScriptedServices services;
  EngineMailbox mailbox;
  ManualEngineClock engineClock;
  Engine engine;
  CueRunner runner;
  CueActions cueActions;
  TimeTableSchedule schedule;
  RecordingCuePort port;
  ScreenContext context;
  WallTime now;
  ShowRunScreens screens;
};

}  // namespace qzt
