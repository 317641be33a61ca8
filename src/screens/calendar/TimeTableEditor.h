#pragma once
// The time-table editor (" 時間表の編集"): the rows of one of the 32 time tables, each a
// time (of day, relative to sunrise or sunset, at start-up or unconditional), a cue program
// with clock, mode, top and end cue, and eight contact outputs. Reached from the annual
// timer editor. Opening and closing black the output out; closing writes the TPR file.
#include "screens/calendar/CalendarEditorBase.h"
#include "ui/ChPopupMenu.h"

namespace qzt {

class TimeTableEditor : public CalendarEditorBase {
 public:
  TimeTableEditor(ScreenContext& context, WallClockFn wallClock);

  // Does nothing while it is open.
  void Open(ChWindow* parent, int table);
  int Table() const { return table_; }
  void MoveCursor(int row, int field);
  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();
  ChPopupMenu& Menu() { return menu_; }

  static constexpr int RowX = 2;
  static constexpr int HeaderRow1 = 1;
  static constexpr int HeaderRow2 = 2;
  static constexpr int FirstRow = 3;

 private:
  TimeTableEntry& Entry(int row) { return ctx_.data.TimeTables.Tables[table_].Entries[row]; }
  TimeTableEntry EntryCopy(int row);
  int RowCount();
  int CueCount(int program) const { return ctx_.data.CueProgramSize(program); }

  void Close();
  bool TableKey(int fkey, int row);
  bool RunKey(int fkey, int row);
  void MenuChosen(int item);
  void DigitKey(int key, int row);
  void SunOffsetInput(int key, int row);
  void CueInput(int key, int row, bool top);
  void SkipUnusedFields();
  void DrawAll();
  void DrawRows();
  void DrawInfoLine();

  ChPopupMenu menu_;
  int table_ = 0;
  int menuRow_ = -1;  // the row the pop-up menu was opened for
};

}  // namespace qzt
