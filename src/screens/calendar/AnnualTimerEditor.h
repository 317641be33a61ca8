#pragma once
// The annual timer editor (" 年間タイマーの編集"): one annual timer entry a row (period,
// weeks of the month, every other week, weekdays, include and exclude dates, the time table
// it runs). From a row it opens the date-list editor and the time-table editor over itself.
// Closing writes the SHD file.
#include "screens/calendar/CalendarEditorBase.h"
#include "screens/calendar/DateListEditor.h"
#include "screens/calendar/TimeTableEditor.h"

namespace qzt {

class AnnualTimerEditor : public CalendarEditorBase {
 public:
  AnnualTimerEditor(ScreenContext& context, WallClockFn wallClock, DateListEditor& dates,
                    TimeTableEditor& tables);

  // Does nothing while it is open.
  void Open(ChWindow* parent);
  void MoveCursor(int entry, int field);
  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int DoubleClick();

  static constexpr int RowX = 2;
  static constexpr int HeaderRow1 = 1;
  static constexpr int HeaderRow2 = 2;
  static constexpr int FirstRow = 3;

 private:
  AnnualTimerEntry& Entry(int row) { return ctx_.data.Annual.Entries[row]; }
  int EntryCount();
  void Close();
  int EnterKey(int row);
  void DigitKey(int key, int row);
  void FunctionKey(int fkey, int row);
  void SearchDate();
  void EditTableByNumber();
  void ShowKeyBar(bool shiftHeld);
  void DrawAll();
  void DrawRows();

  DateListEditor& dates_;
  TimeTableEditor& tables_;
};

}  // namespace qzt
