/*
 * Edits the list of annual timer entries, each with a first and last date, masks, date lists and a
 * time table number. Key sorts the input: list movement first, then Enter, function keys and
 * digits, which alter the entry under the cursor inside Change; DrawAll then shows the result. The
 * list has one blank row after the last entry while there is room, and typing a date there creates
 * an entry. Date lists and time tables open in their own editors over this window. Closing hands
 * the whole entry array to SaveCopy.
 */
#include "screens/calendar/AnnualTimerEditor.h"

#include <algorithm>
#include <vector>

#include "screens/calendar/CalendarEdits.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

bool IsDateField(int field) {
  return field >= annualfield::FirstYear && field <= annualfield::LastDay;
}

}  // namespace

AnnualTimerEditor::AnnualTimerEditor(ScreenContext& context, WallClockFn wallClock,
                                     DateListEditor& dates, TimeTableEditor& tables)
    : CalendarEditorBase(context, std::move(wallClock)), dates_(dates), tables_(tables) {}

void AnnualTimerEditor::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  window_.Init(parent, kAnnualTimerTitle, winstyle::Framed | winstyle::SeparatorBar, 1, 1, 89,
               ScreenRows() - 5);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.doubleClickHandler = [this] { return DoubleClick(); };
  window_.programEndHandler = [this] { Close(); };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = kAnnualFields;
  list_.pageRows = std::max(1, window_.height - FirstRow - 3);
  window_.Open();
  DrawAll();
}

int AnnualTimerEditor::EntryCount() {
  return ctx_.engine.WithLock([&](Composition&) { return ctx_.data.AnnualTimerSize(); });
}

void AnnualTimerEditor::MoveCursor(int entry, int field) {
  // The limit is the row count of the list, not of the entries, so the blank row after the last
  // entry can be reached too.
  if (entry < 0 || entry >= list_.totalRows || field < 0 || field >= kAnnualFields) return;
  list_.SetRow(entry);
  list_.col = field;
  DrawAll();
}

void AnnualTimerEditor::Close() {
  SaveCopy(DataFilePath(ctx_.env.DataFolder, DataFile::Shd), [&] {
    // The bytes are taken straight from the entry array, so its memory layout is the file layout:
    // changing the struct changes the file. The explicit length keeps zero bytes from ending the
    // string.
    return std::string(reinterpret_cast<const char*>(ctx_.data.Annual.Entries), kShdFileSize);
  });
  Change([] {});
  open_ = false;
  window_.Close();
}

// ---------------------------------------------------------------- keys

int AnnualTimerEditor::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    DrawAll();
    return handler::None;
  }
  if (key == vk::Shift) {  // pressed or released
    ShowKeyBar(shift & shift::Shift);
    return handler::None;
  }
  // Everything typed with Shift ends here. Other shifted keys, F12 among them, do nothing and
  // never reach the list.
  if (shift & shift::Shift) {
    if (key == vk::F5) SearchDate();
    if (key == vk::F8) EditTableByNumber();
    return handler::None;
  }
  if (key == vk::F12 || key == vk::Escape) {
    Close();
    return handler::Closed;
  }
  // The list sees the key before the Alt and Ctrl test below, so it can act on such combinations;
  // those it does not take are dropped.
  if (list_.HandleKey(key, shift)) {
    DrawAll();
    return handler::None;
  }
  if (shift & (shift::Alt | shift::Ctrl)) return handler::None;
  const int row = CursorRow();
  if (key == vk::F11) {
    ctx_.services.OpenHelp(kAnnualTimerHelp);
    return handler::None;
  }
  // F8 leaves here, as F11 and F12 did above, so FunctionKey has no cases for them.
  if (key == vk::Return || key == vk::F8) return EnterKey(row);
  if (vk::IsFunctionKey(key)) {
    FunctionKey(key - vk::F1 + 1, row);
  } else if (key == vk::Delete && list_.col == annualfield::Table && row < EntryCount()) {
    // Tables are stored counting from 0, so -1 stands for no table.
    Change([&] { Entry(row).TimeTableNo = -1; });
  } else if (key >= vk::Key0 && key <= vk::Key9) {
    DigitKey(key, row);
  }
  DrawAll();
  return handler::None;
}

// Enter (or F8) on the last three fields: the include or exclude dates, or the time table.
int AnnualTimerEditor::EnterKey(int row) {
  // The blank row has no entry yet, so there are no dates or table to open.
  if (row >= EntryCount()) return handler::None;
  if (list_.col == annualfield::Include || list_.col == annualfield::Exclude) {
    dates_.Open(&window_, row, list_.col == annualfield::Exclude);
  } else if (list_.col == annualfield::Table) {
    // Only the number is read under the lock; the editor opens after its release. An entry without
    // a table (-1) fails the range test and nothing opens.
    const int table = ctx_.engine.WithLock([&](Composition&) { return int{Entry(row).TimeTableNo}; });
    if (table >= 0 && table < kTimeTables) tables_.Open(&window_, table);
  }
  return handler::None;
}

void AnnualTimerEditor::DigitKey(int key, int row) {
  const int field = list_.col;
  const bool entry = row < EntryCount();
  LineInputRequest request;
  request.maxLength = 2;
  // The digit key codes equal the characters 0 to 9, so the key that started the input becomes its
  // first character.
  request.text = std::string(1, static_cast<char>(key));
  if (IsDateField(field)) {
    const LocalDateTime today = wallClock_();
    // On the blank row the entry is created before the question, so the input appears on a real
    // row. It also stays when the input is cancelled.
    Change([&] {
      if (!entry) NewAnnualEntry(ctx_.data, row, today);
      // A year typed over "XX" first gives both dates this year (kept when cancelled).
      if (field == annualfield::FirstYear && (Entry(row).FirstDate & kEveryYearBit))
        GiveYear(Entry(row), today.Year);
    });
    DrawAll();
    // Gives 0 for the year, 1 for the month and 2 for the day. This works only while each date's
    // fields are numbered in that order from a multiple of three: the field after LastYear gives 1
    // and so accepts 1 to 12.
    const int part = field % 3;
    request.intMin = part == 0 ? 0 : 1;
    request.intMax = part == 0 ? 99 : part == 1 ? 12 : 31;
    const LineInputResult r = AskOnField(RowX, FirstRow, AnnualFieldSpan(field), request);
    if (!r.Accepted()) return;
    Change([&] {
      AnnualTimerEntry& e = Entry(row);
      if (field < annualfield::LastYear)
        e.FirstDate = WithDatePart(e.FirstDate, part, r.intValue);
      else
        e.LastDate = WithDatePart(e.LastDate, part, r.intValue);
    });
    // Moves on to the next field, so a date can be typed part by part. Key redraws afterwards,
    // also after a cancelled input.
    list_.Next();
  } else if (field == annualfield::Table && entry) {
    request.intMin = 1;
    request.intMax = kTimeTables;
    const LineInputResult r = AskOnField(RowX, FirstRow, AnnualFieldSpan(field), request);
    if (!r.Accepted()) return;
    // The screen counts tables from 1 and the data from 0: typing 3 stores 2.
    Change([&] { Entry(row).TimeTableNo = static_cast<int16_t>(r.intValue - 1); });
    list_.Next();
  }
}

void AnnualTimerEditor::FunctionKey(int fkey, int row) {
  const int field = list_.col;
  const bool entry = row < EntryCount();
  const LocalDateTime today = wallClock_();
  switch (fkey) {
    case 1: case 2: case 3: case 4:
      // F1 on a date field is the one mask key that works on the blank row, because MakeEveryYear
      // is told whether an entry must be created. All other cases need an existing entry and pass
      // the field on to ApplyMaskKey.
      if (fkey == 1 && IsDateField(field)) {
        Change([&] { MakeEveryYear(ctx_.data, row, !entry, today); });
      } else if (entry) {
        Change([&] { ApplyMaskKey(Entry(row), field, fkey); });
      }
      return;
    case 5:
      // Sorting works from the date fields only. The cursor keeps its row, so it may stand on a
      // different entry afterwards.
      if (IsDateField(field)) Change([&] { ctx_.data.SortAnnualTimer(); });
      return;
    case 9:
      if (entry) Change([&] { InsertAnnualEntry(ctx_.data, row, today); });
      return;
    case 10:
      // The entry test comes first, so F10 on the blank row asks nothing.
      if (entry &&
          ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, kDeleteRowQuestion) == kMessageBoxOk)
        Change([&] { DeleteAnnualEntry(ctx_.data, row); });
      return;
    default:
      return;
  }
}

// Shift+F5: which time table the annual timer gives a date.
void AnnualTimerEditor::SearchDate() {
  LineInputRequest request;
  request.prompt = kSearchPrompt;
  request.column = window_.x1 + RowX;
  request.row = window_.y1 + window_.height - 2;
  request.maxLength = 8;
  request.mode = inputmode::FreeText;
  const LineInputResult r = ctx_.services.Ask().AskLine(request);
  if (!r.Accepted()) return;
  int year = 0, month = 0, day = 0;
  // The text must parse before the weekday is worked out and the table looked up; otherwise only
  // the message appears.
  if (!ParseSearchDate(r.text, year, month, day)) {
    ctx_.screen.ShowStatusBeep(kBadDateMessage);
    return;
  }
  const int table = ctx_.engine.WithLock([&](Composition&) {
    return FindTodayTable(ctx_.data.Annual, year, month, day, Weekday(year, month, day));
  });
  // A negative result means no table applies; otherwise 1 is added for display, so table 0 is
  // shown as No. 1.
  ctx_.screen.ShowStatus(table < 0 ? std::string(kNotFoundMessage)
                                   : StrPrintf("  時間表 No.=%u", static_cast<unsigned>(table + 1)));
}

// Shift+F8: a time table by its number.
void AnnualTimerEditor::EditTableByNumber() {
  LineInputRequest request;
  request.prompt = kEditTablePrompt;
  request.column = window_.x1 + RowX;
  request.row = window_.y1 + window_.height - 2;
  request.maxLength = 1;
  request.intMin = 1;
  request.intMax = 8;
  const LineInputResult r = ctx_.services.Ask().AskLine(request);
  // The typed numbers 1 to 8 open the tables 0 to 7.
  if (r.Accepted()) tables_.Open(&window_, r.intValue - 1);
}

int AnnualTimerEditor::Mouse(int column, int row, MouseButton, ShiftState) {
  int listRow = 0, field = 0;
  // A click outside the fields leaves the cursor where it was.
  if (!FieldAt(column, row, RowX, FirstRow, kAnnualFields, AnnualFieldSpan, listRow, field)) return 0;
  // The row counts from the top of the page, as DrawRows compares it, unlike the entry number
  // MoveCursor gives to SetRow.
  list_.row = listRow;
  list_.col = field;
  DrawAll();
  return 0;
}

int AnnualTimerEditor::DoubleClick() {
  // There are no coordinates here: the cursor position decides. The comparison relies on Include,
  // Exclude and Table being the last fields.
  if (list_.col >= annualfield::Include) return EnterKey(CursorRow());
  return handler::None;
}

// ---------------------------------------------------------------- drawing

void AnnualTimerEditor::ShowKeyBar(bool shiftHeld) {
  ctx_.screen.SetFuncKeys(shiftHeld ? std::string(kAnnualTimerShiftKeyBar) : AnnualTimerKeyBar(list_.col));
}

void AnnualTimerEditor::DrawAll() {
  const int count = EntryCount();
  // The list is fitted before anything is drawn, because the key bar and the rows depend on its
  // position. Three entries give four rows; a full list gets no blank row.
  FitList(std::min(count + 1, kAnnualEntries), kAnnualFields);
  ShowKeyBar(false);
  for (const HeaderPiece& p : kAnnualHeader1) Put(RowX + p.x, HeaderRow1, p.text, color::HeaderC, color::WinBg);
  for (const HeaderPiece& p : kAnnualHeader2) Put(RowX + p.x, HeaderRow2, p.text, color::HeaderC, color::WinBg);
  DrawRows();
}

void AnnualTimerEditor::DrawRows() {
  // The texts are built under the lock and printed after it, so screen output does not hold up the
  // engine.
  std::vector<std::string> texts;
  ctx_.engine.WithLock([&](Composition&) {
    const int count = ctx_.data.AnnualTimerSize();
    for (int i = 0; i < list_.pageRows; ++i) {
      const int row = list_.top + i;
      if (row >= list_.totalRows) break;
      // A null entry stands for the blank row. The count is read again under this lock, so a row
      // beyond the current end is never looked up.
      texts.push_back(AnnualTimerRowText(row < count ? &Entry(row) : nullptr, ctx_.data));
    }
  });
  const int width = window_.width - RowX - 1;
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int dy = FirstRow + pageRow;
    // Each line is blanked first, which also clears lines left over when the list got shorter.
    Blank(RowX, dy, width);
    if (static_cast<std::size_t>(pageRow) >= texts.size()) continue;
    Put(RowX, dy, texts[static_cast<std::size_t>(pageRow)], color::WinFg, color::WinBg);
    if (pageRow == list_.row) {
      const FieldSpan span = AnnualFieldSpan(list_.col);
      window_.WinLocate(RowX + span.x, dy);
      // The cursor colour is laid over the finished text; printing the row afterwards would cover
      // it with the window background again.
      ctx_.screen.PaintBg(span.width, color::Cursor);
    }
  }
  ctx_.screen.SetNormal();
}

}  // namespace qzt
