// What the chase editor shows: the header with the chase and the test settings, the step
// list, the level monitor of the control levels, the key bar and the block status.
#include <algorithm>

#include "screens/editors/ChaseEditor.h"
#include "ui/ByteFormat.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

void ChaseEditor::Put(int dx, int dy, std::string_view utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

// Everything is redrawn on every tick; unchanged cells cost nothing. A window opened over
// the editor keeps its cells.
void ChaseEditor::Draw() {
  if (!open_ || ctx_.windows.Active() != &window_) return;
  DrawHeader();
  DrawSteps();
  DrawMonitor();
  DrawKeyBar();
  if (blockState_ == 1) {
    const std::string status = StrPrintf("ブロック選択中 %u行", static_cast<unsigned>(BlockHigh() - BlockLow() + 1));
    if (ctx_.screen.StatusText() != status) ctx_.screen.ShowStatus(status);
  }
  ctx_.screen.SetNormal();
}

// Each cell is written once per draw, so an unchanged header repaints nothing.
void ChaseEditor::DrawHeader() {
  ChScreen& s = ctx_.screen;
  const ChaseRecord* chase = Current();
  Put(1, chaselayout::HeaderRow, " ", color::WinFg, color::WinBg);
  Put(2, chaselayout::HeaderRow, "No.", color::HeaderC, color::WinBg);
  Put(5, chaselayout::HeaderRow, chase ? StrPrintf(" %3d   ", chase_ + 1) : std::string(7, ' '),
      color::WinHiFg, color::WinBg);
  Put(12, chaselayout::HeaderRow, "名前", color::HeaderC, color::WinBg);
  Put(16, chaselayout::HeaderRow, " ", color::WinFg, color::WinBg);
  s.PrintSjis(FitSjis(chase ? FieldBytes(chase->Name, kNameWidth) : std::string(), 20));
  s.PrintSpaces(chaselayout::RuleColumn - 37);
  window_.WinLocate(chaselayout::TestColumn, chaselayout::HeaderRow);
  if (chase) {
    s.Print("ｽﾃｯﾌﾟT:" + StrPrintf("%5.2f", stepTicks_ / 50.0) + "  ｸﾛｽT:" +
            StrPrintf("%4.1f", crossTicks_ / 50.0) + ":" + std::string(1, PrintableByte(curve_)));
  } else {
    s.PrintSpaces(25);
  }
  // The rule between the step list and the level monitor: pictogram 1 is a vertical line.
  s.SetColors(color::WinHiBg, color::WinBg);
  for (int dy = chaselayout::HeaderRow; dy < window_.y2 - window_.y1 - 2; ++dy) {
    window_.WinLocate(chaselayout::RuleColumn, dy);
    s.PrintSjis(std::string(1, '\x01'));
  }
}

int ChaseEditor::PlayingStep() {
  return ctx_.engine.WithLock([&](Composition& c) {
    const ChasePart& part = c.ChaseState(0);
    return part.Chase == chase_ && part.Running ? part.Step : -1;
  });
}

void ChaseEditor::DrawSteps() {
  ChScreen& s = ctx_.screen;
  s.SetColors(color::WinNgFg, color::WinHiBg);
  s.SetAttr(cellattr::Button);
  window_.WinLocate(1, chaselayout::HeadsRow);
  s.Print(" ｽﾃｯﾌﾟ");
  s.Print(" ｼｰﾝNo. ");
  s.Print(" ｼｰﾝ名                  ");
  s.SetAttr(0);

  const ChaseRecord* chase = Current();
  const int steps = StepCount();
  const int playing = testMode_ ? PlayingStep() : -1;
  const bool blockHere = blockState_ == 1 && blockChase_ == chase_;
  for (int r = 0; r < list_.pageRows; ++r) {
    const int step = list_.top + r;
    int bg = color::WinBg;
    if (blockHere && step >= BlockLow() && step <= BlockHigh()) bg = color::HeaderM;
    if (step == playing) bg = color::HeaderR;
    s.SetColors(color::WinFg, bg);
    if (chase) list_.IsCursorCell(r, 0);
    window_.WinLocate(1, chaselayout::FirstStepRow + r);
    if (!chase || step >= list_.totalRows) {
      s.PrintSpaces(chaselayout::StepWidth);
      continue;
    }
    s.Print(StrPrintf(" %3d  ", step + 1));
    if (step < steps) {
      const int slot = chase->Steps[step];
      s.Print("  " + SceneNumberText(ctx_.data.SceneNumber(slot)) + "   ");
      const std::string name = slot >= 0 && slot < kSceneSlots
                                   ? FieldBytes(ctx_.data.Scenes.Slots[slot].Name, kNameWidth)
                                   : std::string();
      s.PrintSjis(FitSjis(name, 20));
      s.PrintSpaces(3);
    } else {
      s.Print("  ____  ");
      s.PrintSpaces(chaselayout::StepWidth - 14);
    }
  }
}

void ChaseEditor::DrawMonitor() {
  ChScreen& s = ctx_.screen;
  std::string head = " +1";
  for (int n = 2; n <= 10; ++n) head += StrPrintf(" %2d", n);
  Put(chaselayout::MonitorColumn, chaselayout::HeadsRow, "     ", color::WinFg, color::WinBg);
  s.SetColors(color::WinNgFg, color::WinHiBg);
  s.SetAttr(cellattr::Button);
  s.Print(head);
  s.SetAttr(0);

  LevelFrame levels{};
  ctx_.engine.CopyLevels(Engine::LevelSource::Control, levels);
  for (int r = 0; r < monitor_.pageRows; ++r) {
    const int row = monitor_.top + r;
    window_.WinLocate(chaselayout::MonitorColumn, chaselayout::FirstStepRow + r);
    if (row >= chaselayout::MonitorRows) {
      s.SetColors(color::WinFg, color::WinBg);
      s.PrintSpaces(35);
      continue;
    }
    s.SetColors(color::HeaderY, color::WinBg);
    s.Print(StrPrintf(" %3d ", row * 10));
    for (int c = 0; c < 10; ++c) {
      const int channel = row * 10 + c;
      s.SetColors(color::WinFg, color::WinBg);
      if (testMode_) monitor_.IsCursorCell(r, c);
      if (channel >= kChannels) {
        s.PrintSpaces(3);
        continue;
      }
      const uint8_t level = levels[channel];
      const int percent = LevelPercent(level);
      s.SetFg(percent == 0 ? color::WinNgFg : percent >= 100 ? color::PureYellow : color::WinFg);
      s.Print(" " + LevelPercentText(level));
    }
  }
}

void ChaseEditor::DrawKeyBar() {
  if (asking_ > 0) return;  // the question's own key bar stays
  const char* labels;
  if (testMode_)
    labels = curveChoice_ ? kChaseCurveKeys : kChaseTestKeys;
  else if (shiftHeld_)
    labels = Current() ? kChaseShiftKeys : "";
  else
    labels = Current() ? kChaseKeys : kChaseKeysNoChase;
  if (ctx_.screen.FuncKeyText() != labels) ctx_.screen.SetFuncKeys(labels);
}

}  // namespace qzt
