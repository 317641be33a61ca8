#pragma once
// The scene editor as the application wires it, on a temporary data set: keys go through
// the event router, line inputs and questions are answered from a script, the scene list is
// a stand-in the test closes with a choice, and the colour tools are stand-ins whose state
// the test sets.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../ScriptedServices.h"
#include "TempFolder.h"
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/TimeTableSchedule.h"
#include "screens/ScreenContext.h"
#include "screens/ScreenLinks.h"
#include "screens/editors/SceneEditor.h"
#include "showdata/DataSetFiles.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/EventRouter.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {

class SceneTestClock : public EngineClock {
 public:
  int64_t MonotonicMs() override { return monotonicMs; }
  int64_t LocalWallMs() override { return 0; }
  int64_t monotonicMs = 1000;
};

// The scripted desktop with colour tools whose state the test sets.
class SceneTestServices : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;

  bool ShowPaletteTool(const PaletteToolSettings& s) override {
    paletteOpenedWith = s;
    palette.phase = ColorToolPhase::Shown;
    palette.settings = s;
    return true;
  }
  PaletteToolState PollPaletteTool() override {
    PaletteToolState state = palette;
    if (palette.phase != ColorToolPhase::Shown) palette.phase = ColorToolPhase::Hidden;
    return state;
  }
  bool ShowGradationTool(const GradationToolSettings& s) override {
    gradation.phase = ColorToolPhase::Shown;
    gradation.settings = s;
    return true;
  }
  GradationToolState PollGradationTool() override {
    GradationToolState state = gradation;
    if (gradation.phase != ColorToolPhase::Shown) gradation.phase = ColorToolPhase::Hidden;
    return state;
  }
  void HideColorTools() override {
    palette.phase = gradation.phase = ColorToolPhase::Hidden;
  }

  PaletteToolSettings paletteOpenedWith;
  PaletteToolState palette;
  GradationToolState gradation;
};

// The scene list: a window over the editor that the test closes with a choice.
class FakeSceneList : public ScreenLinks {
 public:
  explicit FakeSceneList(ChWindowManager& windows) : window_(windows) {}
  void OpenSceneEditor(ChWindow*, int) override {}
  void OpenChaseEditor(ChWindow*, int) override {}
  void OpenSceneList(ChWindow* parent) override {
    ++opened;
    window_.Init(parent, " シーン一覧", winstyle::Framed, 10, 5, 60, 20);
    window_.keyHandler = [](int, ShiftState) { return handler::None; };
    window_.Open();
  }
  int SceneListChoice() const override { return choice; }
  void OpenChaseList(ChWindow*) override {}
  int ChaseListChoice() const override { return -1; }
  void OpenDataSetSelector(ChWindow*) override {}
  std::string SelectedDataSetFolder() const override { return {}; }

  // Closes the list as a choice of `slot` (-1: none) does.
  void Choose(int slot) {
    choice = slot;
    window_.Manager().SetClosingCode(kClosingSceneList);
    window_.Close();
  }

  int opened = 0;
  int choice = -1;

 private:
  ChWindow window_;
};

class SceneEditorFixture {
 public:
  SceneEditorFixture()
      : data(std::make_unique<ShowData>()),
        env(folder.path(), SettingsAccess::ReadOnly),
        windows(screen),
        mainWindow(windows),
        services(screen),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        cueActions(*data, engine.Parts(), mailbox, CueDevices{}, folder.path()),
        schedule(*data, mailbox),
        context{screen, windows, services, *data, env, engine, runner, cueActions, schedule, mailbox},
        list(windows),
        editor(context, &list),
        router(windows, hooks) {
    screen.Resize(1280, 24 * 50);  // 128 columns, 50 rows
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, 127, 47);
    mainWindow.keyHandler = [](int, ShiftState) { return handler::None; };
    mainWindow.Open();
    SaveScenes(folder.path(), *data);  // the SCN file the editor rewrites record by record
  }

  // A scene in memory and in the file.
  int MakeScene(int number, const std::string& name = "", std::initializer_list<int> levels = {}) {
    const int slot = data->FindOrCreateScene(number);
    WriteSjisField(data->Scenes.Slots[slot].Name, kNameWidth, name);
    int ch = 0;
    for (int level : levels) data->Scenes.Slots[slot].Levels[ch++] = static_cast<uint8_t>(level);
    SaveSceneSlot(folder.path(), *data, slot);
    return slot;
  }

  void Open(int slot = -1) { editor.Open(&mainWindow, slot); }
  void Press(int key, ShiftState shift = shift::None) { router.KeyDown(key, shift); }
  void Shifted(int key) { Press(key, shift::Shift); }
  void Tick() { router.Tick(); }
  // One engine cycle 20 ms after the last.
  void Cycle() {
    clock.monotonicMs += 20;
    uint8_t out[kChannels];
    engine.EngineFrame(out);
  }
  int Level(int channel) const { return editor.Working().Levels[channel - 1]; }
  int StoredLevel(int slot, int channel) const { return data->Scenes.Slots[slot].Levels[channel - 1]; }
  // The record of a slot as the SCN file holds it.
  SceneRecord FileRecord(int slot) const {
    std::ifstream in(DataFilePath(folder.path(), DataFile::Scn), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SceneRecord record{};
    std::memcpy(&record, bytes.data() + slot * sizeof(SceneRecord), sizeof record);
    return record;
  }
  std::string Status() const { return screen.StatusText(); }
  // Cells of the editor window, relative to its corner.
  std::string Text(int dx, int dy, int count) const {
    const ChWindow* w = const_cast<SceneEditor&>(editor).Window();
    return screen.Text(w->x1 + dx, w->y1 + dy, count);
  }

  TempFolder folder;
  std::unique_ptr<ShowData> data;
  EnvironmentData env;
  ChScreen screen;
  ChWindowManager windows;
  ChWindow mainWindow;
  SceneTestServices services;
  EngineMailbox mailbox;
  SceneTestClock clock;
  Engine engine;
  CueRunner runner;
  CueActions cueActions;
  TimeTableSchedule schedule;
  ScreenContext context;
  FakeSceneList list;
  SceneEditor editor;
  RouterHooks hooks;
  EventRouter router;
};

}  // namespace qzt
