#pragma once
// What the three schedule editors share: their window and list cursor, the wall clock, the
// locked change of the tables (after which the schedule takes its row states again), the
// line input on a field, and drawing a text into the window.
#include <functional>
#include <string>

#include "screens/RunScreenClock.h"
#include "screens/ScreenContext.h"
#include "screens/calendar/CalendarTexts.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kScheduleSaveFailedMessage = "保存に失敗しました";

class CalendarEditorBase {
 public:
  CalendarEditorBase(ScreenContext& context, WallClockFn wallClock)
      : ctx_(context), wallClock_(std::move(wallClock)), window_(context.windows) {}
  CalendarEditorBase(const CalendarEditorBase&) = delete;
  CalendarEditorBase& operator=(const CalendarEditorBase&) = delete;

  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }
  int CursorRow() const { return list_.row + list_.top; }
  int CursorField() const { return list_.col; }

 protected:
  // The screen's rows, as the windows' bottom rows are counted from them.
  int ScreenRows() const;
  // Changes the show tables with the engine mutex held; the schedule then takes today's
  // table and its row states again, within the same lock.
  void Change(const std::function<void()>& change);
  // A line input on a field of the cursor row: `x` cells from the row's first cell.
  LineInputResult AskOnField(int rowX, int firstRow, const FieldSpan& span, LineInputRequest request);
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);
  // The list holds `rows` rows of `fields` fields now; the cursor stays on its row (or the
  // last one) and on the page.
  void FitList(int rows, int fields);
  // Blanks `width` cells from (dx, dy).
  void Blank(int dx, int dy, int width);
  // The row and field under a click, when it is on a row of the list; false otherwise.
  bool FieldAt(int column, int row, int rowX, int firstRow, int fields,
               FieldSpan (*span)(int), int& listRow, int& field) const;
  // Saves a copy taken under the lock; the disk is written outside it.
  bool SaveCopy(const std::string& path, const std::function<std::string()>& image);

  ScreenContext& ctx_;
  WallClockFn wallClock_;
  ChWindow window_;
  ChList list_;
  bool open_ = false;
};

}  // namespace qzt
