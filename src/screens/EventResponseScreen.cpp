#include "screens/EventResponseScreen.h"

#include <cmath>

#include "engine/CueRunner.h"
#include "screens/RunScreen.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

bool IsInputEntry(int entry) { return entry >= kEventInputOffset; }
bool IsSpecialProgram(int16_t program) {
  return program == EventNextCue || program == EventTimeCorrection;
}
bool HasProgram(const EventEntry& e) { return e.Program >= 0 && e.Program < kCuePrograms; }

}  // namespace

EventResponseScreen::EventResponseScreen(ScreenContext& context)
    : ctx_(context), window_(context.windows) {}

void EventResponseScreen::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  window_.Init(parent, kEventResponseTitle, winstyle::Framed, 0, 0, evtlayout::Right,
               evtlayout::Bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.programEndHandler = [this] { Close(); };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = EventColumnCount;
  list_.pageRows = evtlayout::PageRows;
  list_.totalRows = kEventEntries;
  list_.count = kEventEntries * EventColumnCount;
  window_.Open();
  DrawAll();
}

void EventResponseScreen::MoveCursor(int entry, int column) {
  if (entry < 0 || entry >= kEventEntries || column < 0 || column >= EventColumnCount) return;
  list_.SetRow(entry);
  list_.col = column;
  if (open_) DrawAll();
}

// ---------------------------------------------------------------- keys

int EventResponseScreen::Key(int key, ShiftState shift) {
  switch (key) {
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F11:
      ctx_.services.OpenHelp(kEventResponseHelp);
      return handler::None;
    case vk::F12:
      Close();
      return handler::Closed;
    default:
      break;
  }
  if (list_.HandleKey(key, shift)) {
    DrawAll();
    return handler::None;
  }
  const int entry = CursorEntry();
  bool changed = false;
  if (vk::IsFunctionKey(key)) {
    changed = ctx_.engine.WithLock(
        [&](Composition&) { return FunctionKey(key, ctx_.data.Events.Entries[entry], entry); });
  } else if (key >= vk::Key0 && key <= vk::Key9) {
    changed = DigitKey(key, entry);
  }
  if (changed) Changed();
  return handler::None;
}

// Runs with the engine mutex held: the engine reads the entries while it scans the inputs.
bool EventResponseScreen::FunctionKey(int key, EventEntry& e, int entry) {
  const int column = list_.col;
  const int f = key - vk::F1 + 1;
  if (column == EventColProgram) {
    if (!IsInputEntry(entry) || (f != 1 && f != 2)) return false;
    e.Program = f == 1 ? EventNextCue : EventTimeCorrection;
    return true;
  }
  if (column >= EventColContact1 && column < EventColContact1 + 8) {
    static constexpr uint8_t kActions[3] = {1, 2, 4};  // ON, OFF, PULSE
    if (IsSpecialProgram(e.Program) || f < 1 || f > 3) return false;
    e.Contacts[column - EventColContact1] = kActions[f - 1];
    return true;
  }
  switch (column) {
    case EventColClock:
      if (!IsInputEntry(entry) || !HasProgram(e)) return false;
      if (f == 1) {
        e.ClockSource = ClockInternal;
        e.RunMode = RunOnce;
      } else if (f == 2) {
        e.ClockSource = ClockTimecode;
        e.RunMode = RunTcRead;
        e.EndLine = static_cast<int16_t>(ctx_.data.CueProgramSize(e.Program) - 1);
      } else {
        return false;
      }
      return true;
    case EventColMode:
      if (!HasProgram(e)) return false;
      if (e.ClockSource == ClockTimecode) {
        if (f < 3 || f > 5) return false;
        e.RunMode = static_cast<int16_t>(f == 3 ? RunTcRead : f == 4 ? RunGenOnce : RunGenRepeat);
      } else {
        if (f != 1 && f != 2) return false;
        e.RunMode = static_cast<int16_t>(f == 1 ? RunOnce : RunRepeat);
      }
      return true;
    case EventColEnd:
      if (f != 1 || !HasProgram(e)) return false;
      e.EndLine = static_cast<int16_t>(ctx_.data.CueProgramSize(e.Program) - 1);
      return true;
    case EventColAccept:
      if (!IsInputEntry(entry) || (f != 1 && f != 2)) return false;
      e.Accept = f == 1 ? 1 : 3;
      return true;
    default:
      return false;
  }
}

bool EventResponseScreen::DigitKey(int key, int entry) {
  const int column = list_.col;
  if (column == EventColTop || column == EventColEnd) return CueInput(key, entry, column == EventColTop);
  if (column != EventColProgram) return false;

  LineInputRequest request;
  request.column = window_.x1 + evtlayout::RowX + EventColumnAt(column).x + 1;
  request.row = window_.y1 + evtlayout::FirstRow + list_.row;
  request.maxLength = 1;
  request.text = std::string(1, static_cast<char>(key));
  request.intMin = 1;
  request.intMax = kCuePrograms;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return false;
  const int program = result.intValue - 1;
  const int count = ctx_.data.CueProgramSize(program);
  ctx_.engine.WithLock([&](Composition&) {
    EventEntry& e = ctx_.data.Events.Entries[entry];
    e.Program = static_cast<int16_t>(program);
    e.ClockSource = entry == 0 ? ClockTimecode : ClockInternal;
    e.RunMode = entry == 0 ? RunTcRead : RunOnce;
    e.TopLine = 0;
    e.EndLine = static_cast<int16_t>(count - 1);
    e.Accept = 3;
  });
  return true;
}

bool EventResponseScreen::CueInput(int key, int entry, bool top) {
  const EventEntry current = ctx_.engine.WithLock(
      [&](Composition&) { return ctx_.data.Events.Entries[entry]; });
  LineInputRequest request;
  request.column = window_.x1 + evtlayout::RowX + EventColumnAt(top ? EventColTop : EventColEnd).x;
  request.row = window_.y1 + evtlayout::FirstRow + list_.row;
  request.maxLength = 6;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = 9999.9;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return false;
  // The line input lets a typed -1 through any range; no cue number is negative.
  if (result.realValue < 0.0) {
    ctx_.screen.ShowStatusBeep(kBadCueNoMessage);
    return false;
  }

  const auto tenths = static_cast<uint32_t>(std::floor(result.realValue * 10.0));
  const int line = HasProgram(current) ? ctx_.data.FindCueLine(current.Program, tenths) : -1;
  const bool valid = line >= 0 && line < ctx_.data.CueProgramSize(current.Program) &&
                     (top ? line <= current.EndLine : line >= current.TopLine);
  if (!valid) {
    ctx_.screen.ShowStatusBeep(kBadCueNoMessage);
    return false;
  }
  ctx_.engine.WithLock([&](Composition&) {
    EventEntry& e = ctx_.data.Events.Entries[entry];
    (top ? e.TopLine : e.EndLine) = static_cast<int16_t>(line);
  });
  return true;
}

void EventResponseScreen::SaveTable() {
  EventTable copy;
  ctx_.engine.WithLock([&](Composition&) { copy = ctx_.data.Events; });
  // The copy is written outside the lock: the engine cycle must not wait for the disk.
  unsaved_ = !WriteFileAtomic(
      DataFilePath(ctx_.env.DataFolder, DataFile::Evt),
      std::string_view(reinterpret_cast<const char*>(copy.Entries), kEvtFileSize));
  if (unsaved_) ctx_.screen.ShowStatusBeep(kSaveFailedMessage);
}

void EventResponseScreen::Close() {
  if (unsaved_) SaveTable();  // a save that failed is tried once more
  open_ = false;
  window_.Close();
}

void EventResponseScreen::Changed() {
  SaveTable();
  DrawRows();
}

int EventResponseScreen::Mouse(int column, int row, MouseButton, ShiftState) {
  const int pageRow = row - (window_.y1 + evtlayout::FirstRow);
  if (pageRow < 0 || pageRow >= evtlayout::PageRows || list_.top + pageRow >= kEventEntries)
    return 0;
  const int x = column - (window_.x1 + evtlayout::RowX);
  for (int c = 0; c < EventColumnCount; ++c) {
    const EventColumnSpan span = EventColumnAt(c);
    if (x >= span.x && x < span.x + span.width) {
      list_.row = pageRow;
      list_.col = c;
      DrawAll();
      break;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- drawing

void EventResponseScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

void EventResponseScreen::DrawAll() {
  ctx_.screen.SetFuncKeys(EventColumnKeyBar(list_.col));
  Put(evtlayout::LabelX, evtlayout::HeadingRow1, " 要因", color::HeaderC, color::WinBg);
  Put(evtlayout::RowX, evtlayout::HeadingRow1, " No.  実行 ﾓｰﾄﾞ    top    end  ", color::HeaderC,
      color::WinBg);
  Put(evtlayout::RowX + EventColumnAt(EventColContact1).x, evtlayout::HeadingRow1,
      " 1  2  3  4  5  6  7  8 ", color::HeaderC, color::WinBg);
  Put(evtlayout::RowX + EventColumnAt(EventColAccept).x, evtlayout::HeadingRow1, " ﾀｲﾏｰ ",
      color::HeaderC, color::WinBg);
  Put(evtlayout::RowX + EventColumnAt(EventColAccept).x, evtlayout::HeadingRow2, " 受付 ",
      color::HeaderC, color::WinBg);
  DrawRows();
}

void EventResponseScreen::DrawRows() {
  for (int pageRow = 0; pageRow < evtlayout::PageRows; ++pageRow)
    DrawRow(list_.top + pageRow, pageRow);
  ctx_.screen.SetNormal();
}

void EventResponseScreen::DrawRow(int entry, int pageRow) {
  const int dy = evtlayout::FirstRow + pageRow;
  if (entry >= kEventEntries) {
    Put(evtlayout::LabelX, dy, std::string(evtlayout::Right - 1 - evtlayout::LabelX, ' '),
        color::WinFg, color::WinBg);
    return;
  }
  const EventEntry e = ctx_.engine.WithLock(
      [&](Composition&) { return ctx_.data.Events.Entries[entry]; });
  // With 8 single inputs the rows of inputs 9 and up answer nothing.
  const bool unused = ctx_.env.Env.ExtInputs == 0 && entry >= kEventInputOffset + kSingleInputs;
  const int fg = unused ? color::WinNgFg : color::WinFg;
  Put(evtlayout::LabelX, dy, EventRowLabel(entry), unused ? color::WinNgFg : color::HeaderY,
      color::WinBg);
  Put(evtlayout::RowX, dy, EventRowText(e, ctx_.data), fg, color::WinBg);
  if (pageRow == list_.row) {
    const EventColumnSpan span = EventColumnAt(list_.col);
    // The cursor repaints its cells on the cursor colour, text kept.
    window_.WinLocate(evtlayout::RowX + span.x, dy);
    ctx_.screen.PaintBg(span.width, color::Cursor);
  }
}

}  // namespace qzt
