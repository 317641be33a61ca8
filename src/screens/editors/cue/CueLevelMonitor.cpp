#include "screens/editors/cue/CueLevelMonitor.h"

#include <algorithm>
#include <string>

#include "ui/ChScreen.h"
#include "util/TextFormat.h"

namespace qzt {

namespace cm = cuemonitor;

void CueLevelMonitor::Place(ChWindow* window, int headingRow, int lastRow) {
  list_ = ChList{};
  list_.window = window;
  list_.columns = cm::Columns;
  list_.totalRows = cm::Rows;
  list_.count = kChannels;
  list_.pageRows = std::max(lastRow - headingRow, 1);
  headingRow_ = headingRow;
  lastRow_ = lastRow;
  shownTop_ = -1;
}

bool CueLevelMonitor::ScrollKey(int key, ShiftState shift) { return list_.HandleScrollKey(key, shift); }

void CueLevelMonitor::DrawAll(const LevelFrame& levels) {
  ChWindow& w = *list_.window;
  ChScreen& s = w.Screen();
  s.SetColors(color::HeaderC, color::WinBg);
  w.WinLocate(cm::LabelX, headingRow_);
  s.PrintSpaces(cm::FirstX - cm::LabelX);
  for (int c = 0; c < cm::Columns; ++c) s.Print(StrPrintf("%4s", StrPrintf("+%d", c + 1).c_str()));
  s.SetColors(color::WinFg, color::WinBg);
  for (int dy = headingRow_; dy <= lastRow_; ++dy) {
    w.WinLocate(cm::RuleX, dy);
    s.Print("│");
  }
  DrawPage(levels, true);
}

void CueLevelMonitor::DrawChanged(const LevelFrame& levels) { DrawPage(levels, shownTop_ != list_.top); }

void CueLevelMonitor::DrawPage(const LevelFrame& levels, bool all) {
  ChWindow& w = *list_.window;
  ChScreen& s = w.Screen();
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int row = list_.top + pageRow;
    const int dy = headingRow_ + 1 + pageRow;
    if (all) {
      s.SetColors(color::HeaderC, color::WinBg);
      w.WinLocate(cm::LabelX, dy);
      s.Print(row < cm::Rows ? StrPrintf("%3d:", row * cm::Columns + 1) : std::string("    "));
    }
    for (int c = 0; c < cm::Columns; ++c) {
      const int ch = row * cm::Columns + c;
      if (!all && (ch >= kChannels || shown_[ch] == levels[ch])) continue;
      w.WinLocate(cm::FirstX + c * cm::CellWidth, dy);
      if (ch >= kChannels) {
        s.SetColors(color::WinFg, color::WinBg);
        s.PrintSpaces(cm::CellWidth);
        continue;
      }
      const int percent = LevelPercent(levels[ch]);
      s.SetColors(percent == 0 ? color::WinNgFg : percent == 100 ? color::PureYellow : color::WinFg,
                  color::WinBg);
      s.Print("  " + LevelPercentText(levels[ch]));
    }
  }
  shown_ = levels;
  shownTop_ = list_.top;
  s.SetNormal();
}

}  // namespace qzt
