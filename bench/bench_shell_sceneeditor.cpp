// The scene editor at the largest font a 1920-pixel desktop allows: opening it on a scene
// (blackout, window, grid and the scene on part A), and one key followed by the tick's
// redraw and a full repaint of the character screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/screens/ScriptedServices.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/TimeTableSchedule.h"
#include "screens/ScreenContext.h"
#include "screens/editors/SceneEditor.h"
#include "shell/CellPainter.h"
#include "showdata/DataSetFiles.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/ScreenGeometry.h"

namespace {

using namespace qzt;

class StillClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return 1000; }
  int64_t LocalWallMs() override { return 0; }
};

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzt-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return "/tmp/";
  return pattern + "/";
}

// The editor wired as the application wires it, on a scene with every level in use.
struct EditorBench {
  EditorBench()
      : folder(MakeFolder()),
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
    const int font = MaxFontSize(services.DesktopWidth());
    screen.SetFontSize(font);
    screen.Resize(kGridColumns * CellWidth(font), kGridRows * RowHeight(font));
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, kGridColumns - 1, kGridRows - 4);
    mainWindow.Open();
    slot = data->FindOrCreateScene(1);
    for (int ch = 0; ch < kChannels; ++ch) data->Scenes.Slots[slot].Levels[ch] = static_cast<uint8_t>(ch * 7);
    SaveScenes(folder, *data);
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
  ScriptedServices services;  // a 1920-pixel desktop that asks nothing
  EngineMailbox mailbox;
  StillClock clock;
  Engine engine;
  CueRunner runner;
  CueActions cueActions;
  TimeTableSchedule schedule;
  ScreenContext context;
  SceneEditor editor;
  int slot = 0;
};

void BM_SceneEditorOpen(benchmark::State& state) {
  EditorBench b;
  for (auto _ : state) {
    b.editor.Open(&b.mainWindow, b.slot);
    state.PauseTiming();
    b.editor.Close();  // writes the record back: not part of opening
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneEditorOpen)->Unit(benchmark::kMicrosecond);

void BM_SceneEditorKeyAndFullRepaint(benchmark::State& state) {
  EditorBench b;
  b.editor.Open(&b.mainWindow, b.slot);
  const int font = b.screen.FontSize();
  shell::CellPainter cells(font);
  QImage image(kGridColumns * CellWidth(font), kGridRows * RowHeight(font), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    cells.PaintRows(painter, b.screen);  // the glyph cache fills once, as in the program
  }
  bool up = true;
  for (auto _ : state) {
    b.editor.Key(up ? 'U' : 'D', shift::None);  // the level changes every time
    up = !up;
    b.editor.Refresh();
    QPainter painter(&image);
    cells.PaintRows(painter, b.screen);
    painter.end();
    b.screen.ClearInvalid();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["font"] = font;
}
BENCHMARK(BM_SceneEditorKeyAndFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
