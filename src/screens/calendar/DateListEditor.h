#pragma once
// The date-list editor (" 指定日の設定" / " 除外日の設定"): the include or exclude dates of
// one annual timer entry, one date a row, over the annual timer editor. It writes nothing
// itself: the annual timer editor saves the list when it closes.
#include "screens/calendar/CalendarEditorBase.h"

namespace qzt {

class DateListEditor : public CalendarEditorBase {
 public:
  using CalendarEditorBase::CalendarEditorBase;

  // Does nothing while it is open.
  void Open(ChWindow* parent, int entry, bool exclude);
  void MoveCursor(int row, int field);
  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);

  static constexpr int RowX = 2;
  static constexpr int HeaderRow = 1;
  static constexpr int FirstRow = 2;

 private:
  int32_t* Dates();
  int DateCount();
  void DigitKey(int key);
  void DrawAll();
  void DrawRows();

  int entry_ = 0;
  bool exclude_ = false;
};

}  // namespace qzt
