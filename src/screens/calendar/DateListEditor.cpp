/*
 * Lets the operator edit the include or exclude dates of one annual timer entry as a list with
 * year, month and day fields. Open picks the entry and the list; keys and clicks then move the
 * cursor in list_ or change the dates, and DrawAll refits the row count and repaints. Edits go
 * through Change into the shared show data, while drawing works from a copy taken under the engine
 * lock. The row after the last date is the empty one where a new date is started.
 */
#include "screens/calendar/DateListEditor.h"

#include <algorithm>

#include "screens/calendar/CalendarEdits.h"
#include "ui/HandlerResult.h"

namespace qzt {

void DateListEditor::Open(ChWindow* parent, int entry, bool exclude) {
  if (open_ || entry < 0 || entry >= kAnnualEntries) return;
  open_ = true;
  entry_ = entry;
  exclude_ = exclude;
  window_.Init(parent, exclude ? kExcludeDatesTitle : kIncludeDatesTitle,
               winstyle::Framed | winstyle::SeparatorBar, 59, 4, 75, ScreenRows() - 7);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = kDateFields;
  // The lower bound keeps one row on a very low screen. A window height of 20 gives 20 - 2 - 3 =
  // 15 rows.
  list_.pageRows = std::max(1, window_.height - FirstRow - 3);
  window_.Open();
  DrawAll();
}

// The pointer leads into the live show data, not a copy, so it is used here only inside Change or
// under the engine lock.
int32_t* DateListEditor::Dates() {
  AnnualTimerEntry& e = ctx_.data.Annual.Entries[entry_];
  return exclude_ ? e.ExcludeDates : e.IncludeDates;
}

int DateListEditor::DateCount() {
  return exclude_ ? ctx_.data.ExcludeDateCount(entry_) : ctx_.data.IncludeDateCount(entry_);
}

void DateListEditor::MoveCursor(int row, int field) {
  if (row < 0 || row >= list_.totalRows || field < 0 || field >= kDateFields) return;
  list_.SetRow(row);
  list_.col = field;
  DrawAll();
}

int DateListEditor::Key(int key, ShiftState shift) {
  switch (key) {
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F12:
    case vk::Escape:
      open_ = false;
      window_.Close();
      return handler::Closed;
    case vk::F5:
      Change([&] { SortDates(Dates()); });
      DrawAll();
      return handler::None;
    case vk::F10:
      // The empty row after the last date has nothing to delete.
      if (CursorRow() < DateCount()) Change([&] { DeleteDate(Dates(), CursorRow()); });
      DrawAll();
      return handler::None;
    default:
      break;
  }
  if (list_.HandleKey(key, shift)) {
    DrawAll();
    return handler::None;
  }
  if (key >= vk::Key0 && key <= vk::Key9 && (shift & (shift::Shift | shift::Alt | shift::Ctrl)) == 0)
    DigitKey(key);
  return handler::None;
}

void DateListEditor::DigitKey(int key) {
  const int row = CursorRow();
  const int field = list_.col;
  // Typing on the empty row first stores today's date there, so that the typed part has a full
  // date to go into. That date stays when the input is then cancelled. A full list has no such
  // row, because DrawAll caps the rows at kAnnualDates.
  if (row == DateCount()) {
    const LocalDateTime today = wallClock_();
    Change([&] { Dates()[row] = PackDate(today.Year, today.Month, today.Day); });
    DrawAll();
  }
  LineInputRequest request;
  request.maxLength = 2;
  // The digit already pressed becomes the first character of the input.
  request.text = std::string(1, static_cast<char>(key));
  // Month and day take the ranges of the annual timer's dates.
  request.intMin = field == 0 ? 0 : 1;
  request.intMax = field == 0 ? 99 : field == 1 ? 12 : 31;
  const LineInputResult result = AskOnField(RowX, FirstRow, DateFieldSpan(field), request);
  if (!result.Accepted()) return;
  Change([&] {
    int32_t* dates = Dates();
    dates[row] = WithDatePart(dates[row], field, result.intValue);
  });
  list_.Next();
  DrawAll();
}

int DateListEditor::Mouse(int column, int row, MouseButton, ShiftState) {
  int listRow = 0, field = 0;
  if (!FieldAt(column, row, RowX, FirstRow, kDateFields, DateFieldSpan, listRow, field)) return 0;
  // list_.row counts from the top of the page, so a click leaves the scroll position alone.
  list_.row = listRow;
  list_.col = field;
  DrawAll();
  return 0;
}

void DateListEditor::DrawAll() {
  const int count = ctx_.engine.WithLock([&](Composition&) { return DateCount(); });
  // One row more than there are dates: 3 dates give 4 rows, the last one empty.
  FitList(std::min(count + 1, kAnnualDates), kDateFields);
  ctx_.screen.SetFuncKeys(kDateListKeyBar);
  Put(RowX, HeaderRow, kDateListHeader, color::HeaderC, color::WinBg);
  Put(RowX, window_.height - 2, DateCountText(count), color::WinFg, color::WinBg);
  DrawRows();
}

void DateListEditor::DrawRows() {
  // Copying first keeps the slow screen output outside the lock.
  DateList dates{};
  ctx_.engine.WithLock([&](Composition&) {
    std::copy(Dates(), Dates() + kAnnualDates, dates.begin());
  });
  const int width = window_.width - RowX - 1;
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int row = list_.top + pageRow;
    const int dy = FirstRow + pageRow;
    // Blanking comes before the end test, so that a deleted last row vanishes from the screen.
    Blank(RowX, dy, width);
    if (row >= list_.totalRows) continue;
    Put(RowX, dy, DateListRowText(dates[static_cast<std::size_t>(row)]), color::WinFg, color::WinBg);
    if (pageRow == list_.row) {
      const FieldSpan span = DateFieldSpan(list_.col);
      window_.WinLocate(RowX + span.x, dy);
      ctx_.screen.PaintBg(span.width, color::Cursor);
    }
  }
  ctx_.screen.SetNormal();
}

}  // namespace qzt
