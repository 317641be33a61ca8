#pragma once
// The three schedule editors as the application core holds them: the annual timer editor,
// opened from the main menu, and the date-list and time-table editors it opens over itself.
#include "screens/RunScreenClock.h"
#include "screens/ScreenContext.h"
#include "screens/calendar/AnnualTimerEditor.h"
#include "screens/calendar/DateListEditor.h"
#include "screens/calendar/TimeTableEditor.h"

namespace qzt {

class CalendarEditors {
 public:
  // `wallClock` gives today's date and the time of day; by default the wall time the
  // engine's last cycle read (which follows a debug time).
  explicit CalendarEditors(ScreenContext& context, WallClockFn wallClock = nullptr);
  CalendarEditors(const CalendarEditors&) = delete;
  CalendarEditors& operator=(const CalendarEditors&) = delete;

  void OpenAnnualTimerEditor(ChWindow* parent) { annual_.Open(parent); }

  AnnualTimerEditor& Annual() { return annual_; }
  DateListEditor& Dates() { return dates_; }
  TimeTableEditor& Tables() { return tables_; }

 private:
  DateListEditor dates_;
  TimeTableEditor tables_;
  AnnualTimerEditor annual_;
};

}  // namespace qzt
