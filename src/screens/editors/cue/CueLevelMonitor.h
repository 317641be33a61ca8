#pragma once
// The cue editor's level monitor: the 512 control levels in percent, ten channels a row, shown
// below the lines while the editor tests lines. The cursor keys scroll it.
#include "engine/Composition.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

namespace cuemonitor {
constexpr int Columns = 10;
constexpr int Rows = (kChannels + Columns - 1) / Columns;  // 52
constexpr int LabelX = 2;
constexpr int FirstX = 6;
constexpr int CellWidth = 4;
constexpr int RuleX = 47;  // the vertical rule between the monitor and the parts panel
}  // namespace cuemonitor

class CueLevelMonitor {
 public:
  // Lays the monitor out in `window`: the heading on row `headingRow`, levels below it up to
  // `lastRow` (window offsets). The page starts at channel 1.
  void Place(ChWindow* window, int headingRow, int lastRow);
  // Scrolls by a cursor key; false for any other key.
  bool ScrollKey(int key, ShiftState shift);
  // The heading, the rule and every level.
  void DrawAll(const LevelFrame& levels);
  // Only the levels that changed since the last drawing.
  void DrawChanged(const LevelFrame& levels);
  const ChList& List() const { return list_; }

 private:
  void DrawPage(const LevelFrame& levels, bool all);

  ChList list_;
  int headingRow_ = 0;
  int lastRow_ = 0;
  LevelFrame shown_{};
  int shownTop_ = -1;  // page the levels were drawn for; -1: none
};

}  // namespace qzt
