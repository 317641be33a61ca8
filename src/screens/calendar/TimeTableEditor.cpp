/*
 * Edits one time table row by row in a window, with the output blacked out on opening and closing.
 * Key first offers each key to the list for cursor moves, then passes it on by field: TableKey for
 * the time fields, RunKey for the run and contact fields, DigitKey for typed numbers. Changes go
 * through Change into the shared show data, and decisions are made on copies read under the engine
 * lock. The pop-up menu answers later, through a reactivate key that leads to MenuChosen, with
 * menuRow_ remembering the row in between. Close saves the tables before the window goes away.
 */
#include "screens/calendar/TimeTableEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/TimeTableRowText.h"
#include "screens/calendar/CalendarEdits.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {

namespace {

constexpr int kOemMinus = 189;  // the minus key of the main keyboard
constexpr int kSunOffsetLimit = 120;  // minutes before or after sunrise and sunset

bool IsSunRow(int16_t kind) { return kind == kEntrySunrise || kind == kEntrySunset; }
bool IsMinusKey(int key) { return key == kOemMinus || key == vk::Subtract; }
bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }

// A whole number of minutes with an optional sign; false for anything else.
bool ParseMinutes(const std::string& text, int& minutes) {
  // "-15" gives -15 and "+7" gives 7. On failure minutes is left untouched.
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // Empty text and a sign on its own both end here.
  if (at == text.size()) return false;
  int value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
    // Stopping above 9999 keeps a long run of digits from overflowing the int.
    if (value > 9999) return false;
  }
  minutes = negative ? -value : value;
  return true;
}

}  // namespace

TimeTableEditor::TimeTableEditor(ScreenContext& context, WallClockFn wallClock)
    : CalendarEditorBase(context, std::move(wallClock)), menu_(context.windows) {}

void TimeTableEditor::Open(ChWindow* parent, int table) {
  if (open_ || table < 0 || table >= kTimeTables) return;
  open_ = true;
  table_ = table;
  menuRow_ = -1;
  window_.Init(parent, kTimeTableEditorTitle, winstyle::Framed | winstyle::SeparatorBar, 5, 1, 74,
               ScreenRows() - 5);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  // Runs the same Close as Escape does, so this way out saves the tables too.
  window_.programEndHandler = [this] { Close(); };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = kTimeTableFields;
  list_.pageRows = std::max(1, window_.height - FirstRow - 3);
  ctx_.engine.Blackout();
  window_.Open();
  DrawAll();
}

// Gives callers a stable record to decide on without holding the lock. Writing to the copy changes
// nothing in the table; an edit has to go through Entry inside Change.
TimeTableEntry TimeTableEditor::EntryCopy(int row) {
  return ctx_.engine.WithLock([&](Composition&) { return Entry(row); });
}

int TimeTableEditor::RowCount() {
  return ctx_.engine.WithLock([&](Composition&) { return ctx_.data.TimeTableSize(table_); });
}

// totalRows counts the empty row too, so the cursor may be put there. Positions outside the list
// are ignored.
void TimeTableEditor::MoveCursor(int row, int field) {
  if (row < 0 || row >= list_.totalRows || field < 0 || field >= kTimeTableFields) return;
  list_.SetRow(row);
  list_.col = field;
  DrawAll();
}

void TimeTableEditor::Close() {
  SaveCopy(DataFilePath(ctx_.env.DataFolder, DataFile::Tpr), [&] {
    // The file image is the raw bytes of the tables, so the memory layout of the records is also
    // the file format.
    return std::string(reinterpret_cast<const char*>(ctx_.data.TimeTables.Tables), kTprFileSize);
  });
  ctx_.engine.Blackout();
  // The schedule takes the states of the rows as they are now.
  Change([] {});
  open_ = false;
  window_.Close();
}

// ---------------------------------------------------------------- keys

int TimeTableEditor::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    // A reactivate key counts as a menu answer only when a menu was opened and its closing code is
    // set. The code is cleared at once, so that a later reactivation does not take it for a new
    // choice.
    if (menuRow_ != -1 && ctx_.windows.ClosingCode() == kMenuClosingCode) {
      ctx_.windows.SetClosingCode(0);
      MenuChosen(menu_.MenuResult());
    }
    // Cleared only after MenuChosen, which reads the row from it.
    menuRow_ = -1;
    DrawAll();
    return handler::None;
  }
  if (key == vk::Escape) {
    Close();
    return handler::Closed;
  }
  // With Alt or Ctrl only the list's own keys work; no edit can be started.
  if (shift & (shift::Alt | shift::Ctrl)) {
    if (list_.HandleKey(key, shift)) DrawAll();
    return handler::None;
  }
  // The list comes before the Shift test below, so its shifted keys still work while other shifted
  // keys are dropped.
  if (list_.HandleKey(key, shift)) {
    SkipUnusedFields();
    DrawAll();
    return handler::None;
  }
  if (shift & shift::Shift) return handler::None;
  const int row = CursorRow();
  // False on the empty row after the last entry, where only the time fields can be filled in.
  const bool entry = row < RowCount();
  const int field = list_.col;
  if (vk::IsFunctionKey(key)) {
    const int fkey = key - vk::F1 + 1;
    // F9 and F10 are tested before the field, so they insert and delete rows from any column.
    if (fkey == 9 && entry) {
      Change([&] { InsertTableEntry(ctx_.data, table_, row); });
    } else if (fkey == 10 && entry) {
      if (ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, kDeleteRowQuestion) == kMessageBoxOk)
        Change([&] { DeleteTableEntry(ctx_.data, table_, row); });
    } else if (field <= tablefield::Seconds) {
      TableKey(fkey, row);
      if (!open_ || menuRow_ != -1) return handler::None;  // a pop-up menu is open over us
    } else if (entry) {
      RunKey(fkey, row);
    }
  } else if (key == vk::Delete && entry) {
    // A program of -1 means that none is set, which RunKey and CueInput refuse to work on.
    // Contacts are cleared to 0 and the cursor moves on, so that repeated presses clear one after
    // another.
    if (field == tablefield::Program) {
      Change([&] { Entry(row).Program = -1; });
    } else if (field >= tablefield::Contact1) {
      Change([&] { Entry(row).Contacts[field - tablefield::Contact1] = 0; });
      list_.Next();
    }
  } else if (IsDigitKey(key) || IsMinusKey(key)) {
    DigitKey(key, row);
  }
  // An edit may have moved the cursor or changed the kind of the row, so the column is checked
  // again before drawing.
  SkipUnusedFields();
  DrawAll();
  return handler::None;
}

// F1..F6 on the time fields: the table as a whole.
bool TimeTableEditor::TableKey(int fkey, int row) {
  switch (fkey) {
    case 1: {
      LineInputRequest request;
      request.column = window_.x1 + RowX + 4;
      request.row = window_.y1 + window_.height - 2;
      request.maxLength = 2;
      request.intMin = 1;
      request.intMax = kTimeTables;
      const LineInputResult r = ctx_.services.Ask().AskLine(request);
      if (!r.Accepted()) return false;
      // Tables are numbered from 1 on the screen and from 0 in memory: typing 5 selects index 4.
      // The cursor goes home because the new table may have fewer rows.
      table_ = r.intValue - 1;
      list_.Home();
      return true;
    }
    case 2: {
      LineInputRequest request;
      request.column = window_.x1 + RowX + 12;
      request.row = window_.y1 + window_.height - 2;
      request.maxLength = 20;
      request.mode = inputmode::FreeText;
      request.text = ctx_.engine.WithLock([&](Composition&) {
        return ReadSjisField(ctx_.data.TimeTables.Tables[table_].Name, kLongNameWidth);
      });
      const LineInputResult r = ctx_.services.Ask().AskLine(request);
      if (!r.Accepted()) return false;
      Change([&] { WriteSjisField(ctx_.data.TimeTables.Tables[table_].Name, kLongNameWidth, r.text); });
      return true;
    }
    case 3: {
      // The result is carried out of the Change, so that the message is shown after the edit has
      // ended.
      bool taken = false;
      Change([&] {
        taken = TableHasKind(ctx_.data.TimeTables.Tables[table_], kEntryNoTime, row);
        if (taken) return;
        Entry(row).Kind = kEntryNoTime;
        Entry(row).Time = 0;
      });
      if (taken) ctx_.screen.ShowStatusBeep(kOneNoTimeRowMessage);
      return !taken;
    }
    case 4: {
      const FieldSpan span = TimeTableFieldSpan(list_.col);
      if (!menu_.OpenMenu(&window_, kOtherConditionsTitle, window_.x1 + RowX + span.x + 2,
                          window_.y1 + FirstRow + list_.row + 1))
        return false;
      // The order of the items matters: MenuChosen takes 0 as start-up, 1 as sunrise and 2 as
      // sunset.
      menu_.AddMenuItem("スタートアップ");
      menu_.AddMenuItem("日の出");
      menu_.AddMenuItem("日の入り");
      // Set only once the menu is open. It makes Key skip its redraw and treat the next reactivate
      // key as a possible answer.
      menuRow_ = row;
      return true;
    }
    case 5:
      Change([&] { SortTimeTable(ctx_.data.TimeTables.Tables[table_]); });
      return true;
    case 6: {
      LineInputRequest request;
      request.prompt = kCopyTablePrompt;
      request.column = window_.x1 + RowX;
      request.row = window_.y1 + window_.height - 2;
      request.maxLength = 2;
      request.intMin = 1;
      request.intMax = kTimeTables;
      const LineInputResult r = ctx_.services.Ask().AskLine(request);
      if (!r.Accepted()) return false;
      if (ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, kCopyTableQuestion) != kMessageBoxOk)
        return false;
      const int from = r.intValue - 1;
      Change([&] {
        // Only the entries are copied; the table keeps its own name. memmove also allows a table
        // to be copied onto itself.
        TimeTable& to = ctx_.data.TimeTables.Tables[table_];
        std::memmove(to.Entries, ctx_.data.TimeTables.Tables[from].Entries, sizeof to.Entries);
      });
      return true;
    }
    default:
      return false;
  }
}

// Works on the row the menu was opened for, not on the present cursor row.
void TimeTableEditor::MenuChosen(int item) {
  const int row = menuRow_;
  if (item < 0 || item > 2 || row < 0) return;
  bool refused = false;
  Change([&] {
    TimeTableEntry& e = Entry(row);
    if (item == 0) {
      // One start-up row a table, also when this row already is it.
      refused = TableHasKind(ctx_.data.TimeTables.Tables[table_], kEntryStartUp, -1);
      if (refused) return;
      // RunKey keeps clock 2 and the repeat mode away from start-up rows, so whatever the row held
      // before is replaced here.
      e.Kind = kEntryStartUp;
      e.Time = 0;
      e.ClockSource = 1;
      e.RunMode = 0;
      return;
    }
    // In these rows Time is an offset, so a time of day left over from the old kind must not stay
    // in it.
    e.Kind = item == 1 ? kEntrySunrise : kEntrySunset;
    e.Time = 0;
  });
  if (refused) ctx_.screen.ShowStatusBeep(kOneStartUpRowMessage);
}

// Function keys on the run and contact fields of an entry.
bool TimeTableEditor::RunKey(int fkey, int row) {
  const TimeTableEntry e = EntryCopy(row);
  const int field = list_.col;
  if (field >= tablefield::Contact1) {
    static constexpr uint8_t kActions[3] = {1, 2, 4};  // ON, OFF, PULSE
    if (fkey < 1 || fkey > 3) return false;
    Change([&] { Entry(row).Contacts[field - tablefield::Contact1] = kActions[fkey - 1]; });
    list_.Next();
    return true;
  }
  const int program = e.Program;
  // Clock, mode and cue range mean nothing without a program. The contacts were handled above
  // because they need none.
  if (program < 0 || program >= kCuePrograms) return false;
  // Cue lines count from 0: a program of 40 cues has 39 as its last line.
  const auto last = static_cast<int16_t>(CueCount(program) - 1);
  const bool startUp = e.Kind == kEntryStartUp;
  // Clock and kind are taken from the row as it was before this key; they decide which keys apply.
  const int clock = e.ClockSource;
  bool changed = true;
  Change([&] {
    TimeTableEntry& t = Entry(row);
    if (field == tablefield::Clock) {
      if (fkey == 1) {
        t.ClockSource = 1;
        t.RunMode = RunOnce;
      } else if (fkey == 2 && !startUp) {
        t.ClockSource = 2;
        t.TopLine = 0;
        t.RunMode = RunTcRead;
        t.EndLine = last;
      } else if (fkey == 3) {
        t.ClockSource = 3;
        t.RunMode = RunOnce;
      } else {
        changed = false;
      }
    } else if (field == tablefield::Mode) {
      // The clock limits the modes: clocks 1 and 3 take F1 and F2, clock 2 takes F3 to F5. Other
      // pairs leave the row as it is.
      if ((clock == 1 || clock == 3) && fkey == 1) {
        t.RunMode = RunOnce;
      } else if ((clock == 1 || clock == 3) && fkey == 2 && !startUp) {
        t.RunMode = RunRepeat;
      } else if (clock == 2 && fkey == 3) {
        t.RunMode = RunTcRead;
        t.TopLine = 0;
        t.EndLine = last;
      } else if (clock == 2 && (fkey == 4 || fkey == 5)) {
        // These two modes keep the top and end lines, which can then be edited in their fields.
        t.RunMode = static_cast<int16_t>(fkey == 4 ? RunGenOnce : RunGenRepeat);
      } else {
        changed = false;
      }
    } else if (field == tablefield::End && fkey == 1) {
      t.EndLine = last;
    } else {
      changed = false;
    }
  });
  return changed;
}

void TimeTableEditor::DigitKey(int key, int row) {
  const TimeTableEntry e = EntryCopy(row);
  const int field = list_.col;
  const bool entry = row < RowCount();
  const bool digit = IsDigitKey(key);
  // The record behind the empty row may still hold an old sunrise or sunset kind. The entry test
  // keeps that from blocking a new time there.
  if (IsSunRow(e.Kind) && entry) {
    if (field == tablefield::Minutes || field == tablefield::Seconds) SunOffsetInput(key, row);
    if (field <= tablefield::Seconds) return;
  } else if (field <= tablefield::Seconds) {
    // A minus sign has a use only in the offsets of sunrise and sunset rows.
    if (!digit) return;
    LineInputRequest request;
    request.maxLength = 2;
    request.text = std::string(1, static_cast<char>(key));
    request.intMin = 0;
    request.intMax = field == tablefield::Hours ? 23 : 59;
    const LineInputResult r = AskOnField(RowX, FirstRow, TimeTableFieldSpan(field), request);
    if (!r.Accepted()) return;
    // The empty row after the last one becomes a new fixed-time row.
    Change([&] { SetTimePart(Entry(row), field, r.intValue); });
    list_.Next();
    return;
  }
  if (!entry || !digit) return;
  if (field == tablefield::Program) {
    LineInputRequest request;
    request.maxLength = 1;
    request.text = std::string(1, static_cast<char>(key));
    request.intMin = 1;
    request.intMax = kCuePrograms;
    const LineInputResult r = AskOnField(RowX, FirstRow, TimeTableFieldSpan(field), request);
    if (!r.Accepted()) return;
    const int program = r.intValue - 1;
    const auto last = static_cast<int16_t>(CueCount(program) - 1);
    Change([&] {
      TimeTableEntry& t = Entry(row);
      t.Program = static_cast<int16_t>(program);
      // A new program resets clock, range and mode, because the old lines may not exist in it.
      // With 25 cues the range becomes 0 to 24.
      t.ClockSource = 1;
      t.TopLine = 0;
      t.EndLine = last;
      t.RunMode = RunOnce;
    });
    list_.Next();
  } else if ((field == tablefield::Top || field == tablefield::End) && e.RunMode != RunTcRead) {
    CueInput(key, row, field == tablefield::Top);
  }
}

void TimeTableEditor::SunOffsetInput(int key, int row) {
  LineInputRequest request;
  request.maxLength = 4;
  request.mode = inputmode::FreeText;  // a sign is allowed: checked below
  // The code of a minus key is not the character itself, so it is translated. For the digit keys
  // code and character are the same.
  request.text = IsMinusKey(key) ? std::string("-") : std::string(1, static_cast<char>(key));
  const LineInputResult r =
      AskOnField(RowX, FirstRow, TimeTableFieldSpan(tablefield::Minutes), request);
  if (!r.Accepted()) return;
  int minutes = 0;
  if (!ParseMinutes(r.text, minutes)) {
    ctx_.screen.ShowStatusBeep(kInvalidCharacters);
    return;
  }
  // Both limits are allowed: -120 and 120 pass, 121 is refused.
  if (minutes < -kSunOffsetLimit || minutes > kSunOffsetLimit) {
    ctx_.screen.ShowStatusBeep(kOutOfRange);
    return;
  }
  // Time counts hundredths of a second, 6000 to the minute: 30 minutes before sunrise is stored as
  // -180000.
  Change([&] { Entry(row).Time = minutes * 6000; });
  list_.Next();
}

void TimeTableEditor::CueInput(int key, int row, bool top) {
  const TimeTableEntry e = EntryCopy(row);
  const int program = e.Program;
  if (program < 0 || program >= kCuePrograms) return;
  LineInputRequest request;
  request.maxLength = 6;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = 9999.9;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult r = AskOnField(
      RowX, FirstRow, TimeTableFieldSpan(top ? tablefield::Top : tablefield::End), request);
  if (!r.Accepted()) return;
  // The line input lets a typed -1 through any range; no cue number is negative.
  if (r.realValue < 0.0) {
    ctx_.screen.ShowStatusBeep(kOutOfRange);
    return;
  }
  // Cue numbers are looked up in tenths, and further decimals are cut off: 12.57 becomes 125, the
  // same as 12.5.
  const auto tenths = static_cast<uint32_t>(std::floor(r.realValue * 10.0));
  const int line = ctx_.data.FindCueLine(program, tenths);
  const bool valid = line >= 0 && line < CueCount(program) &&
                     (top ? line <= e.EndLine : line >= e.TopLine);
  if (!valid) {
    ctx_.screen.ShowStatusBeep(kBadCueNumberMessage);
    return;
  }
  // The condition picks a reference into the live record, so the assignment writes to the table
  // itself.
  Change([&] { (top ? Entry(row).TopLine : Entry(row).EndLine) = static_cast<int16_t>(line); });
  list_.Next();
}

// Sunrise and sunset rows have no seconds; start-up rows no minutes and seconds.
void TimeTableEditor::SkipUnusedFields() {
  const int row = CursorRow();
  // The empty row keeps all its fields, since a new fixed time may be typed there.
  if (row >= RowCount()) return;
  const int16_t kind = EntryCopy(row).Kind;
  const bool forward = list_.direction > 0;
  if (IsSunRow(kind)) {
    // The direction of the last move decides where the cursor lands. Going back from the program,
    // seconds turn into minutes here and the next test takes them on to hours.
    if (list_.col == tablefield::Seconds)
      list_.col = forward ? tablefield::Program : tablefield::Minutes;
    if (list_.col == tablefield::Minutes && !forward) list_.col = tablefield::Hours;
  } else if (kind == kEntryStartUp) {
    if (list_.col == tablefield::Minutes || list_.col == tablefield::Seconds)
      list_.col = forward ? tablefield::Program : tablefield::Hours;
  }
}

int TimeTableEditor::Mouse(int column, int row, MouseButton, ShiftState) {
  int listRow = 0, field = 0;
  if (!FieldAt(column, row, RowX, FirstRow, kTimeTableFields, TimeTableFieldSpan, listRow, field))
    return 0;
  // Unused fields are not skipped after a click, so the cursor can rest on the seconds of a
  // sunrise row. DigitKey therefore accepts an offset there too.
  list_.row = listRow;
  list_.col = field;
  DrawAll();
  return 0;
}

int TimeTableEditor::Refresh() {
  // Drawing only while this window is the active one keeps the info line from being painted over a
  // window above it.
  if (open_ && ctx_.windows.Active() == &window_) DrawInfoLine();
  return handler::None;
}

// ---------------------------------------------------------------- drawing

void TimeTableEditor::DrawAll() {
  const int count = RowCount();
  // One empty row follows the entries until the table is full: 5 entries give 6 rows.
  FitList(std::min(count + 1, kTimeTableEntries), kTimeTableFields);
  // The key bar depends on the column, so a cursor move needs the full redraw and not just the
  // rows.
  ctx_.screen.SetFuncKeys(TimeTableEditorKeyBar(list_.col));
  for (const HeaderPiece& p : kTimeTableHeader1) Put(RowX + p.x, HeaderRow1, p.text, color::HeaderC, color::WinBg);
  for (const HeaderPiece& p : kTimeTableHeader2) Put(RowX + p.x, HeaderRow2, p.text, color::HeaderC, color::WinBg);
  DrawRows();
  DrawInfoLine();
}

void TimeTableEditor::DrawRows() {
  std::vector<TimeTableEntry> rows;
  ctx_.engine.WithLock([&](Composition&) {
    for (int i = 0; i < list_.pageRows; ++i) {
      const int row = list_.top + i;
      // Stopping at totalRows also keeps Entry within the table, as that count never passes
      // kTimeTableEntries.
      if (row >= list_.totalRows) break;
      rows.push_back(Entry(row));
    }
  });
  const int width = window_.width - RowX - 1;
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int dy = FirstRow + pageRow;
    Blank(RowX, dy, width);
    // A page longer than the list is left blank below its last row.
    if (static_cast<std::size_t>(pageRow) >= rows.size()) continue;
    // The row after the last entry is the empty row, whatever its record holds.
    TimeTableEntry e = rows[static_cast<std::size_t>(pageRow)];
    Put(RowX, dy, TimeTableRowText(e, ctx_.data), color::WinFg, color::WinBg);
    if (pageRow == list_.row) {
      const FieldSpan span = TimeTableFieldSpan(list_.col);
      // The position must be set first, because the cursor colour is painted from there.
      window_.WinLocate(RowX + span.x, dy);
      ctx_.screen.PaintBg(span.width, color::Cursor);
    }
  }
  ctx_.screen.SetNormal();
}

void TimeTableEditor::DrawInfoLine() {
  const LocalDateTime now = wallClock_();
  std::string name;
  int count = 0;
  // Name and count are read under one lock, so they belong to the same state of the table. The
  // printing follows outside it.
  ctx_.engine.WithLock([&](Composition&) {
    name = ReadSjisField(ctx_.data.TimeTables.Tables[table_].Name, kLongNameWidth);
    count = ctx_.data.TimeTableSize(table_);
  });
  Put(RowX, window_.height - 2, TimeTableInfoLine(table_, name, CursorRow() + 1, count, now),
      color::WinFg, color::WinBg);
  ctx_.screen.SetNormal();
}

}  // namespace qzt
