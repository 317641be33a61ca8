#include "screens/editors/SceneEditor.h"

#include <algorithm>
#include <filesystem>

#include "screens/editors/SceneLevels.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"

namespace qzt {
namespace {

constexpr int kOpenLeft = 3, kOpenTop = 1;
// Key prefixes of the colour tools' placement in [General].
constexpr const char* kPalettePlacement = "Palette";
constexpr const char* kGradationPlacement = "Gradation";

// The name a picture is kept under: without the folder when it lies in the data folder.
std::string StoredPictureName(const std::string& path, const std::string& dataFolder) {
  if (!dataFolder.empty() && path.size() > dataFolder.size() && path.starts_with(dataFolder)) {
    const std::string rest = path.substr(dataFolder.size());
    if (rest.find('/') == std::string::npos) return rest;
  }
  return path;
}

}  // namespace

SceneEditor::SceneEditor(ScreenContext& context, ScreenLinks* links)
    : ctx_(context), links_(links), window_(context.windows), menu_(context.windows) {
  working_.Number = -1;
}

int SceneEditor::DisplayMode() const {
  const int mode = ctx_.env.Env.SceneDisplayMode;
  return (mode >= 0 && mode < kSceneDisplayModes) ? mode : 0;
}

bool SceneEditor::PercentMode() const { return SceneDisplayLayoutOf(DisplayMode()).percent; }

// The window's size follows the display mode: its right column from the table, its bottom
// row from the list's rows and the screen's height.
void SceneEditor::InitWindow(ChWindow* parent) {
  const SceneDisplayLayout& layout = SceneDisplayLayoutOf(DisplayMode());
  const int listRows = (kChannels + layout.columns - 1) / layout.columns;
  const int bottom = std::min(listRows + 6, ctx_.screen.VisibleRows() - 5);
  window_.Init(parent, kSceneEditorTitle, winstyle::Framed | winstyle::SeparatorBar, kOpenLeft,
               kOpenTop, layout.rightColumn, std::max(bottom, kOpenTop + 6));
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  window_.programEndHandler = [this] { StoreScene(); };  // kept, as leaving keeps it
  ApplyDisplayMode();
}

void SceneEditor::ApplyDisplayMode() {
  const SceneDisplayLayout& layout = SceneDisplayLayoutOf(DisplayMode());
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = layout.columns;
  list_.count = kChannels;
  list_.totalRows = (kChannels + layout.columns - 1) / layout.columns;
  list_.pageRows = std::max(1, std::min(list_.totalRows, window_.y2 - window_.y1 - 5));
  list_.Home();
}

bool SceneEditor::Open(ChWindow* parent, int slot) {
  if (open_) return false;
  ctx_.engine.Blackout();
  InitWindow(parent);
  open_ = true;
  menuOpen_ = listOpen_ = false;
  window_.Open();
  ClearScene();
  capture_ = CaptureMode::Off;
  if (slot >= 0 && slot < kSceneSlots) LoadSlot(slot);
  DrawAll();
  Preview();
  return true;
}

void SceneEditor::Close() {
  if (!open_) return;
  StoreScene();
  ctx_.services.HideColorTools();
  paletteShown_ = gradationShown_ = false;
  capture_ = CaptureMode::Off;
  ctx_.engine.Blackout();
  open_ = false;
  window_.Close();
}

void SceneEditor::LoadSlot(int slot) {
  SceneRecord record;
  if (!ctx_.data.CopyScene(slot, record)) return;
  slot_ = slot;
  working_ = record;
  block_ = LevelBlock{};
}

void SceneEditor::ClearScene() {
  slot_ = -1;
  working_ = SceneRecord{};
  working_.Number = -1;
  block_ = LevelBlock{};
}

// The working copy as the slot holds it (a capture or a colour tool discarded).
void SceneEditor::ReloadWorking() {
  if (slot_ >= 0) ctx_.data.CopyScene(slot_, working_);
}

bool SceneEditor::GoToNumber(int number, const char* failure) {
  // Taking a free slot writes the table the engine reads.
  const int slot = ctx_.engine.WithLock([&](Composition&) { return ctx_.data.FindOrCreateScene(number); });
  if (slot < 0) {
    Refuse(failure);
    return false;
  }
  LoadSlot(slot);
  return true;
}

void SceneEditor::PutSlot(int slot, const SceneRecord& record) {
  if (slot < 0 || slot >= kSceneSlots) return;
  ctx_.engine.WithLock([&](Composition&) { ctx_.data.Scenes.Slots[slot] = record; });
  // Written outside the lock: the engine cycle never waits for the disk. The main thread is
  // the table's only writer, so the record cannot change meanwhile.
  if (!SaveSceneSlot(ctx_.env.DataFolder, ctx_.data, slot)) Refuse(scenemsg::SaveFailed);
}

void SceneEditor::StoreScene() {
  if (slot_ >= 0) PutSlot(slot_, working_);
}

LineInputResult SceneEditor::AskLine(const LineInputRequest& request) {
  asking_ = true;
  LineInputResult result = ctx_.services.Ask().AskLine(request);
  asking_ = false;
  return result;
}

void SceneEditor::Preview() {
  LevelFrame levels;
  std::copy(std::begin(working_.Levels), std::end(working_.Levels), levels.begin());
  ctx_.engine.SetSceneLevels('A', levels);
}

int SceneEditor::Refresh() {
  if (!open_) return handler::None;
  RefreshColorTools();
  RefreshCapture();
  DrawHeader();
  DrawGrid();
  DrawKeyBar();
  Preview();
  return handler::None;
}

void SceneEditor::StartCapture(CaptureMode mode) {
  capture_ = mode;
  pickedUp_.fill(mode == CaptureMode::Replace);
  haveLastInput_ = false;
  block_ = LevelBlock{};
}

void SceneEditor::RefreshCapture() {
  if (capture_ == CaptureMode::Off) return;
  if (!ctx_.engine.InputReceived()) {
    // Silence is not a level: the scene keeps what it has until a universe arrives.
    Message(scenemsg::NoInput);
    haveLastInput_ = false;
    return;
  }
  Message(capture_ == CaptureMode::Replace ? scenemsg::CaptureReplace : scenemsg::CapturePickUp);
  LevelFrame input;
  ctx_.engine.CopyLevels(Engine::LevelSource::Input, input);
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!pickedUp_[ch]) {
      // Picked up once the input meets the stored level, or crosses it between two looks.
      const int stored = working_.Levels[ch], now = input[ch];
      const int before = haveLastInput_ ? lastInput_[ch] : now;
      pickedUp_[ch] = now == stored || (before < stored && now > stored) || (before > stored && now < stored);
    }
    if (pickedUp_[ch]) working_.Levels[ch] = input[ch];
  }
  lastInput_ = input;
  haveLastInput_ = true;
}

void SceneEditor::RefreshColorTools() {
  if (paletteShown_) {
    const PaletteToolState state = ctx_.services.PollPaletteTool();
    if (state.imageChanged) {
      ctx_.env.PaletteImageFile = StoredPictureName(state.settings.imagePath, ctx_.env.DataFolder);
      ctx_.env.PaletteImagePath = state.settings.imagePath;
      std::error_code ec;
      ctx_.env.PaletteImageFound = std::filesystem::is_regular_file(state.settings.imagePath, ec);
    }
    const PaletteToolSettings& s = state.settings;
    auto apply = [&] {
      ApplyPaletteColor(working_.Levels, s.first, s.last, s.interval, s.bit16, state.output);
    };
    switch (state.phase) {
      case ColorToolPhase::Shown:
        apply();
        Message(scenemsg::PaletteShown);
        break;
      case ColorToolPhase::ClosedOk:
      case ColorToolPhase::ClosedCancel:
        ReloadWorking();
        if (state.phase == ColorToolPhase::ClosedOk) apply();
        ctx_.env.BitMode = s.bit16 ? 1 : 0;
        ctx_.env.Interval = s.interval;
        ctx_.env.PaletteSel0 = s.first;
        ctx_.env.PaletteSel1 = s.last;
        ctx_.env.SaveDialogPlacement(kPalettePlacement, s.placement);
        paletteShown_ = false;
        Message("");
        break;
      case ColorToolPhase::Hidden:
        paletteShown_ = false;
        break;
    }
  }
  if (gradationShown_) {
    const GradationToolState state = ctx_.services.PollGradationTool();
    const GradationToolSettings& s = state.settings;
    switch (state.phase) {
      case ColorToolPhase::Shown:
        ApplyGradation(working_.Levels, s.first, s.last, state.colors, state.stripWidth);
        Message(scenemsg::GradationShown);
        break;
      case ColorToolPhase::ClosedOk:
      case ColorToolPhase::ClosedCancel:
        if (state.phase == ColorToolPhase::ClosedCancel) ReloadWorking();
        ctx_.env.GradationSel0 = s.first;
        ctx_.env.GradationSel1 = s.last;
        ctx_.env.GradationMode = s.mode;
        ctx_.env.SaveDialogPlacement(kGradationPlacement, s.placement);
        gradationShown_ = false;
        Message("");
        break;
      case ColorToolPhase::Hidden:
        gradationShown_ = false;
        break;
    }
  }
}

void SceneEditor::OpenPalette() {
  if (paletteShown_) return;
  StoreScene();
  PaletteToolSettings settings;
  settings.bit16 = ctx_.env.BitMode != 0;
  settings.interval = ctx_.env.Interval;
  settings.first = ctx_.env.PaletteSel0;
  settings.last = ctx_.env.PaletteSel1;
  if (ctx_.env.PaletteImageFound) settings.imagePath = ctx_.env.PaletteImagePath;
  settings.displaySize = ctx_.env.DispSize;
  settings.placement.Sizeable = true;
  settings.placed = ctx_.env.RestoreDialogPlacement(kPalettePlacement, settings.placement);
  paletteShown_ = ctx_.services.ShowPaletteTool(settings);
}

void SceneEditor::OpenGradation() {
  if (gradationShown_) return;
  StoreScene();
  GradationToolSettings settings;
  settings.mode = ctx_.env.GradationMode;
  settings.first = ctx_.env.GradationSel0;
  settings.last = ctx_.env.GradationSel1;
  settings.placement.Sizeable = true;
  settings.placed = ctx_.env.RestoreDialogPlacement(kGradationPlacement, settings.placement);
  gradationShown_ = ctx_.services.ShowGradationTool(settings);
}

}  // namespace qzt
