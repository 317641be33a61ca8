// The cue program editor on a full program (9999 scene lines): opening it, one cursor key
// with the repaint of every row that follows it, and one step in test mode.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../tests/screens/ScriptedServices.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/TimeTableSchedule.h"
#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "showdata/EnvironmentData.h"

namespace qzt {
namespace {

class FixedClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return 0; }
  int64_t LocalWallMs() override { return 0; }
};

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzt-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return "/tmp/";
  return pattern + "/";
}

// Everything the editor works with, and a full program of scene lines.
struct EditorBench {
  EditorBench()
      : folder(MakeTempFolder()),
        data(std::make_unique<ShowData>()),
        env(folder, SettingsAccess::ReadOnly),
        windows(screen),
        mainWindow(windows),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        cueActions(*data, engine.Parts(), mailbox, CueDevices{}, folder),
        schedule(*data, mailbox),
        context{screen, windows, services, *data, env, engine, runner, cueActions, schedule, mailbox},
        editor(context, nullptr) {
    screen.Resize(1280, 24 * 50);
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, 127, 47);
    mainWindow.Open();
    data->Cues.MaxCues = kCueLinesMax;
    data->Cues.Extended = 1;
    for (int i = 0; i < kCueLinesMax; ++i) {
      CueLine& line = data->Cues.Lines[0][i];
      SetCueType(line, CueTypeScene);
      line.Param[0] = static_cast<uint8_t>('A' + i % 5);
      SetParamU16(line.Param + 6, static_cast<uint16_t>(i % kSceneSlots));
      line.StartTime = static_cast<uint32_t>(i) * 50;
    }
  }
  ~EditorBench() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::string folder;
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
  CueEditor editor;
};

void BM_CueEditorOpenOnFullProgram(benchmark::State& state) {
  EditorBench b;
  for (auto _ : state) {
    b.editor.Open(&b.mainWindow);
    state.PauseTiming();
    b.editor.Key(vk::F12, shift::None);  // writes the CUE file: not what is measured
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CueEditorOpenOnFullProgram)->Unit(benchmark::kMicrosecond);

void BM_CueEditorRepaintAfterKey(benchmark::State& state) {
  EditorBench b;
  b.editor.Open(&b.mainWindow);
  b.editor.MoveCursor(kCueLinesMax / 2, 9);
  bool down = true;
  for (auto _ : state) {
    b.editor.Key(down ? vk::Down : vk::Up, shift::None);
    down = !down;
    b.screen.ClearInvalid();
  }
}
BENCHMARK(BM_CueEditorRepaintAfterKey)->Unit(benchmark::kMicrosecond);

// A key in test mode: F6 (F5 back, every other time) steps to the next line and executes it
// on the engine, the list, the level monitor and the parts panel are repainted, and the tick
// that follows refreshes them.
void BM_CueEditorTestModeStep(benchmark::State& state) {
  EditorBench b;
  b.editor.Open(&b.mainWindow);
  b.editor.MoveCursor(kCueLinesMax / 2, 5);  // the type field: F5 starts test mode
  b.editor.Key(vk::F5, shift::None);
  if (!b.editor.Testing()) state.SkipWithError("test mode did not start");
  bool down = true;
  for (auto _ : state) {
    b.editor.Key(down ? vk::F6 : vk::F5, shift::None);
    b.editor.Refresh();
    down = !down;
    b.screen.ClearInvalid();
  }
  if (b.editor.LastExecutedLine() != kCueLinesMax / 2 && b.editor.LastExecutedLine() != kCueLinesMax / 2 + 1)
    state.SkipWithError("the steps left the middle of the program");
}
BENCHMARK(BM_CueEditorTestModeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qzt

BENCHMARK_MAIN();
