// The chase editor: opening it on a chase of 200 steps, and one key (cursor down, which
// previews the next step on part A) followed by the full redraw of the next tick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/screens/ScriptedServices.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/TimeTableSchedule.h"
#include "screens/ScreenContext.h"
#include "screens/editors/ChaseEditor.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/HandlerResult.h"

namespace {

using namespace qzt;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
};

class FixedClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return 0; }
  int64_t LocalWallMs() override { return 0; }
};

struct Bench {
  Bench()
      : data(std::make_unique<ShowData>()),
        env(folder.path(), SettingsAccess::ReadOnly),
        windows(screen),
        mainWindow(windows),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        cueActions(*data, engine.Parts(), mailbox, CueDevices{}, folder.path()),
        schedule(*data, mailbox),
        context{screen, windows, services, *data, env, engine, runner, cueActions, schedule, mailbox},
        editor(context) {
    screen.Resize(1280, 24 * 64);
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, 127, 63);
    mainWindow.Open();
    for (int s = 0; s < kSceneSlots; ++s) {
      data->Scenes.Slots[s].Number = static_cast<int16_t>(s + 1);
      std::memset(data->Scenes.Slots[s].Name, 'n', 20);
      std::memset(data->Scenes.Slots[s].Levels, s & 0xFF, kChannels);
    }
    ChaseRecord& c = data->Chases.Records[0];
    c.StepCount = kChaseStepsMax;
    for (int i = 0; i < kChaseStepsMax; ++i) c.Steps[i] = static_cast<int16_t>(i * 7);
  }

  TempFolder folder;
  std::unique_ptr<ShowData> data;
  EnvironmentData env;
  ChScreen screen;
  ChWindowManager windows;
  ChWindow mainWindow;
  ScriptedServices services;  // the quiet desktop: nothing is asked here
  EngineMailbox mailbox;
  FixedClock clock;
  Engine engine;
  CueRunner runner;
  CueActions cueActions;
  TimeTableSchedule schedule;
  ScreenContext context;
  ChaseEditor editor;
};

void BM_OpenChaseEditor(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.editor.Open(&b.mainWindow, 0);
    state.PauseTiming();
    b.editor.Close();  // writes the chase file: not part of the opening
    b.screen.ClearInvalid();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenChaseEditor);

void BM_ChaseEditorKeyAndRepaint(benchmark::State& state) {
  Bench b;
  b.editor.Open(&b.mainWindow, 0);
  int key = vk::Down;
  int moves = 0;
  for (auto _ : state) {
    b.editor.Key(key, shift::None);
    b.editor.Refresh();
    benchmark::DoNotOptimize(b.screen.InvalidCells().size());
    b.screen.ClearInvalid();
    if (++moves == 150) {  // back and forth through the steps, scrolling the page
      moves = 0;
      key = key == vk::Down ? vk::Up : vk::Down;
    }
  }
}
BENCHMARK(BM_ChaseEditorKeyAndRepaint);

}  // namespace

BENCHMARK_MAIN();
