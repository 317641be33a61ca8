/*
 * Carries the window, lock and cursor work the schedule editors build on. Table edits go through
 * Change and saves through SaveCopy, so both touch the show tables only inside the engine lock.
 * The drawing and click helpers work in cells from the window's corner, and the list cursor is
 * kept as a page top plus a row on that page.
 */
#include "screens/calendar/CalendarEditorBase.h"

#include <algorithm>

#include "util/FileIo.h"

namespace qzt {

namespace {
// Below this the windows would have no rows left for their lists.
constexpr int kFewestScreenRows = 20;
}  // namespace

int CalendarEditorBase::ScreenRows() const {
  return std::clamp(ctx_.screen.VisibleRows(), kFewestScreenRows, kGridRows);
}

void CalendarEditorBase::Change(const std::function<void()>& change) {
  // The clock is read before the lock: reading it takes the lock too.
  const LocalDateTime now = wallClock_();
  ctx_.engine.WithLock([&](Composition&) {
    change();
    ctx_.schedule.TablesEdited(now);
  });
}

LineInputResult CalendarEditorBase::AskOnField(int rowX, int firstRow, const FieldSpan& span,
                                               LineInputRequest request) {
  // Without a prompt the input sits right on the field; with one, the request keeps the position
  // its caller gave it.
  if (request.prompt.empty()) {
    request.column = window_.x1 + rowX + span.x;
    request.row = window_.y1 + firstRow + list_.row;
  }
  return ctx_.services.Ask().AskLine(request);
}

void CalendarEditorBase::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

void CalendarEditorBase::FitList(int rows, int fields) {
  // Taken before the list changes, since CursorRow reads row and top. With the cursor on row 14
  // and 3 rows left it becomes 2, and top then follows; an empty list gives 0.
  const int cursor = std::clamp(CursorRow(), 0, std::max(rows - 1, 0));
  list_.totalRows = rows;
  list_.count = rows * fields;
  if (cursor < list_.top) list_.top = cursor;
  if (cursor >= list_.top + list_.pageRows) list_.top = cursor - list_.pageRows + 1;
  list_.row = cursor - list_.top;
}

void CalendarEditorBase::Blank(int dx, int dy, int width) {
  Put(dx, dy, std::string(static_cast<std::size_t>(std::max(width, 0)), ' '), color::WinFg,
      color::WinBg);
}

bool CalendarEditorBase::FieldAt(int column, int row, int rowX, int firstRow, int fields,
                                 FieldSpan (*span)(int), int& listRow, int& field) const {
  const int pageRow = row - (window_.y1 + firstRow);
  if (pageRow < 0 || pageRow >= list_.pageRows || list_.top + pageRow >= list_.totalRows)
    return false;
  const int x = column - (window_.x1 + rowX);
  for (int f = 0; f < fields; ++f) {
    const FieldSpan s = span(f);
    // A one-cell mark also takes the blank cell after it: Week1 at 19 answers to 19 and 20, and 21
    // is already the next week.
    if (x >= s.x && x < s.x + std::max(s.width, 2)) {
      listRow = pageRow;
      field = f;
      return true;
    }
  }
  return false;
}

bool CalendarEditorBase::SaveCopy(const std::string& path,
                                  const std::function<std::string()>& image) {
  std::string bytes;
  ctx_.engine.WithLock([&](Composition&) { bytes = image(); });
  const bool saved = WriteFileAtomic(path, bytes);
  if (!saved) ctx_.screen.ShowStatusBeep(kScheduleSaveFailedMessage);
  return saved;
}

}  // namespace qzt
