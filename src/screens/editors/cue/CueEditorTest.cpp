// Test mode: the cursor line is executed on the live engine and remembered, F5 and F6 step
// through the lines that the display filter shows, and the level monitor and the parts panel
// show what the lines did. Also the runs started from the editor (Shift+F5, Shift+F6).
#include <algorithm>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueRowText.h"
#include "ui/HandlerResult.h"

namespace qzt {
namespace {

constexpr int kTestListRows = 5;
constexpr int kFirstListRow = 3;
constexpr int kMonitorHeadingRow = kFirstListRow + kTestListRows + 1;
constexpr int kPanelX = 49;
constexpr int kPanelRow = 10;

}  // namespace

void CueEditor::StartTest() {
  block_ = CueBlock{};
  testing_ = true;
  window_.SetSeparatorBar(false);
  // The cursor line stays on the five rows left to the list.
  if (list_.row >= kTestListRows) {
    list_.top += list_.row - (kTestListRows - 1);
    list_.row = kTestListRows - 1;
  }
  list_.pageRows = kTestListRows;
  monitor_.Place(&window_, kMonitorHeadingRow, window_.height - 2);
  ClearBelowList();
  panelValid_ = false;
  ExecuteTestLine(CursorLine());
  DrawTestPanels(true);
}

void CueEditor::ExecuteTestLine(int line) {
  lastExecuted_ = line;
  if (line < Size()) ctx_.engine.FireCue(program_, line);
  // The run screen opened next shows this line as the current one and goes on after it. A run
  // that is open keeps its own lines.
  CueRunner& runner = ctx_.runner;
  const int next = line + 1 < Size() ? line + 1 : -1;
  ctx_.engine.WithLock([&](Composition&) {
    if (runner.IsOpen()) return;
    runner.State().LastCue = line;
    runner.State().NextCue = next;
  });
}

bool CueEditor::TestKey(int key, ShiftState shift) {
  switch (key) {
    case vk::F5: StepTest(-1); return true;
    case vk::F6: StepTest(+1); return true;
    case vk::F10:
      if (ctx_.services.Ask().MessageBox(MessageBoxKind::YesNo, kCueAskBlackout) == kMessageBoxOk)
        ctx_.engine.Blackout();
      return true;
    case vk::F11: ctx_.services.OpenHelp(kCueEditorHelp); return true;
    case vk::F12:
    case vk::Escape: EndTest(); return true;
    default: break;
  }
  if (monitor_.ScrollKey(key, shift)) {
    DrawTestPanels(false);
    return true;
  }
  return false;
}

void CueEditor::StepTest(int direction) {
  UpdateRows();
  const int last = list_.totalRows - 1;
  int line = std::clamp(CursorLine() + direction, 0, last);
  // Lines the filter dims are stepped over, up to either end of the list.
  while (line > 0 && line < last && line < Size() && !CueLineMatchesFilter(Line(line), filter_))
    line += direction;
  list_.SetRow(line);
  SetColumnsOfLine(line);
  list_.col = std::clamp(list_.col, 0, list_.columns - 1);
  ExecuteTestLine(line);
}

void CueEditor::EndTest() {
  if (!testing_) return;
  testing_ = false;
  ClearBelowList();
  list_.pageRows = EditingRows();
  window_.SetSeparatorBar(true);
  panelValid_ = false;
  if (live_) live_->StopAllSounds();
}

void CueEditor::ClearBelowList() {
  ChScreen& s = ctx_.screen;
  s.SetColors(color::WinFg, color::WinBg);
  for (int dy = kFirstListRow + kTestListRows; dy <= window_.height - 2; ++dy) {
    if (dy == window_.height - 3 && !testing_) continue;  // the separator bar's row
    window_.WinLocate(1, dy);
    s.PrintSpaces(window_.width - 2);
  }
}

void CueEditor::DrawTestPanels(bool all) {
  if (!testing_ || !open_) return;
  LevelFrame levels{};
  ctx_.engine.CopyLevels(Engine::LevelSource::Control, levels);
  if (all)
    monitor_.DrawAll(levels);
  else
    monitor_.DrawChanged(levels);
  const PartsStatusView view = TakePartsStatus(ctx_.engine, ctx_.cueActions, live_);
  DrawPartsStatus(window_, kPanelX, kPanelRow, window_.height - 2, ctx_.data, view,
                  all || !panelValid_ ? nullptr : &panelShown_);
  panelShown_ = view;
  panelValid_ = true;
}

// ---------------------------------------------------------------- runs from the editor

// The manual run screen takes its program from the runner's last manual run, which also
// becomes LastRun when the ENV record is saved.
void CueEditor::MakeRunnerProgram() {
  const int program = program_;
  const int size = Size();
  ctx_.engine.WithLock([&](Composition&) {
    SavedRun& run = ctx_.runner.Saved();
    if (run.Program != program) {
      run.Program = program;
      run.TopCue = 0;
      run.EndCue = std::max(size - 1, 0);
    }
  });
}

void CueEditor::RunFromEditor(int clock) {
  if (!live_) return;
  live_->CloseAllSounds();
  MakeRunnerProgram();
  pending_ = Pending::RunScreen;
  if (!live_->OpenRunScreen(&window_, clock)) RunScreenClosed();
}

void CueEditor::RunScreenClosed() {
  pending_ = Pending::None;
  if (!live_) return;
  // The run closed its sounds and stopped reading the time code: the editor has them again.
  live_->OpenProgramSounds(program_);
  live_->StartTimecodeReading();
}

}  // namespace qzt
