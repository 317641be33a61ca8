/*
 * Runs the editor over one cue program at a time, from opening the window to writing the cue file
 * when it closes. The handlers set when the window opens bring in keys, clicks and refreshes. Most
 * keys first copy the cursor line as the undo record, then go to the mode in force or to the field
 * under the cursor, and end with the row counts renewed and a redraw. Child windows return through
 * a reactivation key, and the pending value noted for them tells what to do with their result. The
 * engine reads the same cue lines, so changes go through Edit, which holds its mutex.
 */
#include "screens/editors/cue/CueEditor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {

CueEditor::CueEditor(ScreenContext& context, ScreenLinks* links)
    : ctx_(context), links_(links), window_(context.windows), menu_(context.windows) {}

// ---------------------------------------------------------------- life

void CueEditor::Open(ChWindow* parent) {
  if (open_) return;
  ctx_.screen.ShowStatus("");
  const int bottom = std::max(ctx_.screen.VisibleRows() - 4, 10);
  window_.Init(parent, kCueEditorTitle, winstyle::Framed | winstyle::SeparatorBar, 1, 0, 86, bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  window_.programEndHandler = [this] { Close(); };
  list_ = ChList{};
  list_.window = &window_;
  // EditingRows reads window_.height, so the page size is taken only after window_.Init has been
  // given the geometry.
  list_.pageRows = EditingRows();
  list_.count = INT_MAX / 2;  // rows have their own field counts; totalRows bounds the list
  open_ = true;
  search_ = Search::None;
  testing_ = false;
  capture_ = CaptureSource::None;
  lastExecuted_ = -1;
  headerShown_.clear();
  pending_ = Pending::None;
  shiftBar_ = false;
  window_.Open();
  RestoreCursor();
  block_ = CueBlock{};
  undo_ = CueUndoRecord{};
  // Tests and captures behave as in a real run: the code is read and the sounds are ready.
  if (live_) {
    live_->StartTimecodeReading();
    live_->OpenProgramSounds(program_);
  }
  // Only the cursor goes to the faulty line here; Refresh asks about renumbering and clears
  // reversalLine_. A result below 0 means the order has no fault.
  reversalLine_ = ctx_.data.FindCueOrderFault(program_);
  if (reversalLine_ >= 0) MoveCursor(reversalLine_, 0);
  DrawAll();
}

// A capture ends first, while the sounds are still open. The editor closes even when the file
// cannot be written: the failure message then stays on the status line and the edits remain in
// ctx_.data.
int CueEditor::Close() {
  EndCapture();
  if (testing_) {
    testing_ = false;
    list_.pageRows = EditingRows();
  }
  if (live_) {
    live_->StopTimecodeReading();
    live_->CloseAllSounds();
  }
  SaveCursor();
  search_ = Search::None;
  ctx_.screen.ShowStatus(kCueSavingMessage);
  const bool saved = SaveCues(ctx_.env.DataFolder, ctx_.data);
  // Cleared before window_.Close(), so a key, click or refresh arriving during the close returns
  // at its open_ check.
  open_ = false;
  window_.Close();
  if (saved)
    ctx_.screen.ShowStatus("");
  else
    ctx_.screen.ShowStatusBeep(kCueSaveFailedMessage);
  return handler::Closed;
}

void CueEditor::SaveCursor() { saved_[program_] = CueListState{list_.top, list_.row, 0}; }

// The saved row is limited to the present page height and UpdateRows limits the line to the
// program's size. A cursor that then stands on an Empty line goes to the first line. The field is
// not restored and starts at 0.
void CueEditor::RestoreCursor() {
  const CueListState& s = saved_[program_];
  list_.top = std::max(s.top, 0);
  list_.row = std::clamp(s.row, 0, list_.pageRows - 1);
  list_.col = 0;
  UpdateRows();
  if (Line(CursorLine()).Type == CueTypeEmpty) {
    list_.top = list_.row = 0;
    UpdateRows();
  }
}

// SaveCursor has to run before program_ changes, because it files the position under program_. The
// old program's sounds are closed before the new ones are opened. A selection in progress (state
// 1) is dropped, while a copied block (state 2) is kept across the switch.
void CueEditor::SwitchProgram(int program) {
  SaveCursor();
  if (live_) live_->CloseAllSounds();
  program_ = program;
  ctx_.env.Env.LastRun.Program = static_cast<int16_t>(program);
  MakeRunnerProgram();
  if (live_) live_->OpenProgramSounds(program);
  if (block_.state == 1) block_.state = 0;
  RestoreCursor();
  ctx_.engine.Blackout();
  undo_ = CueUndoRecord{};
  reversalLine_ = ctx_.data.FindCueOrderFault(program_);
  if (reversalLine_ >= 0) MoveCursor(reversalLine_, 0);
}

// ---------------------------------------------------------------- lines and list

CueLine& CueEditor::Line(int index) {
  return ctx_.data.Cues.Lines[program_][std::clamp(index, 0, kCueLinesMax - 1)];
}
const CueLine& CueEditor::Line(int index) const {
  return ctx_.data.Cues.Lines[program_][std::clamp(index, 0, kCueLinesMax - 1)];
}
int CueEditor::Size() const { return ctx_.data.CueProgramSize(program_); }
int CueEditor::MaxCues() const { return std::clamp<int>(ctx_.data.Cues.MaxCues, 1, kCueLinesMax); }

void CueEditor::SetColumnsOfLine(int line) {
  const int16_t type = line >= 0 && line < list_.totalRows ? Line(line).Type : int16_t{CueTypeEmpty};
  list_.columns = CueFieldCount(type);
}

void CueEditor::UpdateRows() {
  const bool selecting = block_.state == 1 && block_.program == program_;
  // Outside a selection there is one extra row after the last line for a new cue, until the
  // program is full: with 12 cues and a limit of 100 there are 13 rows, with 100 cues there are
  // 100. A selection covers existing lines only, so it gets 12. The count stays at least 1, which
  // the limits 0 to totalRows - 1 depend on.
  list_.totalRows = selecting ? std::max(Size(), 1) : std::min(Size() + 1, MaxCues());
  if (CursorLine() >= list_.totalRows) list_.SetRow(list_.totalRows - 1);
  SetColumnsOfLine(CursorLine());
  list_.col = std::clamp(list_.col, 0, list_.columns - 1);
}

void CueEditor::MoveCursor(int line, int field) {
  UpdateRows();
  list_.SetRow(std::clamp(line, 0, list_.totalRows - 1));
  // The field can be limited only now, since the number of fields depends on the Type of the new
  // line.
  SetColumnsOfLine(CursorLine());
  list_.col = std::clamp(field, 0, list_.columns - 1);
  // While a child window is active the list is not drawn over it.
  if (open_ && ctx_.windows.Active() == &window_) DrawAll();
}

bool CueEditor::CursorKey(int key, ShiftState shift) {
  const int line = CursorLine();
  // Moving onto another line takes that line's field count first, so the cursor lands on
  // one of its fields.
  if (key == vk::Down || ((shift & shift::Ctrl) && key == 'X')) SetColumnsOfLine(line + 1);
  // Stepping left from field 0 leads to the line above, whose last field can only be found with
  // that line's field count.
  if ((key == vk::Left || ((shift & shift::Ctrl) && key == 'S')) && list_.col == 0 && line > 0)
    SetColumnsOfLine(line - 1);
  // The count may have been borrowed from a neighbouring line, so a key that is not taken gets the
  // cursor line's count back. The result false lets Key offer the key to LineKey and the field
  // handlers.
  if (!list_.HandleKey(key, shift)) {
    SetColumnsOfLine(line);
    return false;
  }
  SetColumnsOfLine(CursorLine());
  list_.col = std::clamp(list_.col, 0, list_.columns - 1);
  return true;
}

void CueEditor::NextField() {
  // An entry may have changed the line's Type or filled the row after the last line, so the counts
  // are renewed before the step. They are taken again after it, because the step can end on
  // another line.
  UpdateRows();
  list_.Next();
  SetColumnsOfLine(CursorLine());
  list_.col = std::clamp(list_.col, 0, list_.columns - 1);
}

int CueEditor::CursorRow() const { return window_.y1 + 3 + list_.row; }
int CueEditor::FieldColumn(int field) const {
  return window_.x1 + 2 + CueFieldAt(Line(CursorLine()).Type, field).x;
}

void CueEditor::Refuse(const char* message) { ctx_.screen.ShowStatusBeep(message); }

// ---------------------------------------------------------------- undo

CueListState CueEditor::ListState() const { return {list_.top, list_.row, list_.col}; }

void CueEditor::RestoreListState(const CueListState& state) {
  list_.top = state.top;
  list_.row = state.row;
  list_.col = state.col;
  UpdateRows();
}

// Runs before the key acts, so the bytes are the old ones. Code that then changes something sets
// undo_.code itself, as the file menu branch in Reactivated does.
void CueEditor::TakeUndoRecord() {
  undo_.program = program_;
  undo_.line = CursorLine();
  undo_.bytes = Line(undo_.line);
  undo_.list = ListState();
  // The record now describes this key: what an earlier key did can no longer be undone
  // from it (its line and bytes are gone).
  undo_.code = 0;
}

// Applies the reverse of what the code names: a deleted line gets its place back first and then
// its saved bytes, an inserted one is deleted. CursorJump reaches the default branch, so only the
// list position is restored. The code is cleared at the end, so a second undo in a row is refused.
void CueEditor::PerformUndo() {
  const auto code = static_cast<CueUndoCode>(undo_.code);
  if (code == CueUndoCode::None || undo_.program != program_) {
    Refuse(kCueNoUndoMessage);
    return;
  }
  const int i = undo_.line;
  Edit([&] {
    ShowData& d = ctx_.data;
    switch (code) {
      case CueUndoCode::LineEdited: Line(i) = undo_.bytes; break;
      case CueUndoCode::LineDeleted:
        InsertCueContents(d, program_, i);
        Line(i) = undo_.bytes;
        break;
      case CueUndoCode::LineInserted: DeleteCueContents(d, program_, i); break;
      case CueUndoCode::ContentsDeleted:
        MoveCueContentsDownInProgram(d, program_, i);
        Line(i) = undo_.bytes;
        break;
      case CueUndoCode::ContentsInserted: RemoveCueContentsKeepingTimes(d, program_, i); break;
      case CueUndoCode::NumberedDeleted:
        // Whole lines move down even when the deleted line was the program's last.
        std::memmove(&Line(i + 1), &Line(i), sizeof(CueLine) * static_cast<size_t>(MaxCues() - 1 - i));
        Line(i) = undo_.bytes;
        break;
      case CueUndoCode::NumberedInserted: DeleteNumberedCueLine(d, program_, i); break;
      default: break;
    }
  });
  // Done after the edit, because the old position is checked against the program's new size.
  RestoreListState(undo_.list);
  undo_.code = 0;
}

// ---------------------------------------------------------------- keys

int CueEditor::Key(int key, ShiftState shift) {
  if (!open_) return handler::None;
  const bool plainMode = search_ == Search::None && !testing_ && capture_ == CaptureSource::None;
  // Modifier keys on their own return before the undo record is taken, so holding Shift for
  // Shift+F1 does not wipe it.
  if (key == vk::Shift || key == vk::Control || key == vk::Menu) {
    const bool bar = (shift & shift::Shift) != 0 && plainMode;
    if (bar != shiftBar_) {
      shiftBar_ = bar;
      DrawKeyBar();
    }
    return handler::None;
  }
  const bool shifted = (shift & shift::Shift) != 0;
  int result = handler::None;
  shiftBar_ = shifted && plainMode;
  // Of the keys that get this far, only Shift+F1 leaves the earlier record as it was.
  if (!(shifted && key == vk::F1)) TakeUndoRecord();

  // The order matters: a child's result is handled in whatever mode the editor is, and the modes
  // come before F12 and Escape, so that in a capture these end the capture and not the editor.
  // Escape drops a selection first and closes only when there is none.
  if (key == handler::ReactivateKey) {
    Reactivated();
  } else if (testing_) {
    TestKey(key, shift);
  } else if (capture_ != CaptureSource::None) {
    CaptureKey(key, shift);
  } else if (search_ != Search::None) {
    SearchKey(key);
  } else if (key == vk::F12) {
    return Close();
  } else if (key == vk::Escape && !shifted) {
    if (block_.state == 1)
      block_.state = 0;
    else
      return Close();
  } else if (key == vk::F11) {
    ctx_.services.OpenHelp(kCueEditorHelp);
  } else if (shifted) {
    ShiftKey(key);
  } else if (CursorKey(key, shift)) {
    // moved
  } else if (!(shift & shift::Ctrl) && !LineKey(key)) {
    const int field = list_.col;
    // Field 0 is the cue number, 1 to 4 the start time and 5 the Type; the meaning of fields from
    // 6 on depends on the Type.
    if (field == 0)
      NumberFieldKey(key);
    else if (field <= 4)
      TimeFieldKey(key);
    else if (field == 5)
      TypeFieldKey(key);
    else
      KindFieldKey(key, shift);
  }
  // The editor may have closed while the key was handled, and then neither rows nor screen may be
  // touched.
  if (!open_) return handler::Closed;
  UpdateRows();
  // The cursor is the moving end of the selection, so moving it resizes the block.
  if (block_.state == 1 && block_.program == program_) block_.end = CursorLine();
  if (ctx_.windows.Active() == &window_) DrawAll();
  return result;
}

void CueEditor::Reactivated() {
  const int code = ctx_.windows.ClosingCode();
  const Pending pending = pending_;
  // Cleared before the switch, so a branch that opens another window can leave its own value.
  // List, selector and menu results count only with the matching closing code; otherwise the lines
  // stay unchanged.
  pending_ = Pending::None;
  switch (pending) {
    case Pending::SceneList:
      if (code == kClosingSceneList && links_ && links_->SceneListChoice() >= 0 &&
          SetScene(pendingLine_, pendingItem_, links_->SceneListChoice()))
        NextField();
      break;
    case Pending::ChaseList:
      if (code == kClosingChaseList && links_ && links_->ChaseListChoice() >= 0 &&
          SetChase(pendingLine_, links_->ChaseListChoice()))
        NextField();
      break;
    case Pending::DataSet:
      if (code == kClosingDataSetSelector) FinishDiskRead();
      break;
    case Pending::TypeMenu: {
      const int chosen = code == kMenuClosingCode ? menu_.MenuResult() : -1;
      if (chosen >= 0 && chosen < static_cast<int>(std::size(kCueOtherTypes))) {
        ApplyType(kCueOtherTypes[chosen].type);
      }
      break;
    }
    case Pending::FileMenu: {
      const int chosen = code == kMenuClosingCode ? menu_.MenuResult() : -1;
      const bool recording = Line(pendingLine_).Type == CueTypeDmxPlay;
      const auto& files = recording ? ctx_.env.DmxHdrList : ctx_.env.SoundList;
      if (chosen >= 0 && chosen < static_cast<int>(files.size())) {
        Edit([&] {
          uint8_t* p = Line(pendingLine_).Param;
          if (recording) {
            // A recording's name may fill all 16 bytes before the repeat count, without
            // a NUL: the lists hold names of up to 16 bytes.
            const std::string sjis = Utf8ToSjis(files[chosen]);
            // Clearing first removes the tail of a longer old name: a 5-byte name is followed by
            // 11 zero bytes. The repeat count after the 16 bytes is not touched.
            std::memset(p, 0, 16);
            std::memcpy(p, sjis.data(), std::min<size_t>(sjis.size(), 16));
          } else {
            WriteSjisField(reinterpret_cast<char*>(p), kCueParamWidth, files[chosen]);
          }
        });
        undo_.code = static_cast<int>(CueUndoCode::LineEdited);
        NextField();
      }
      break;
    }
    case Pending::RunScreen: RunScreenClosed(); break;
    case Pending::Editor:
    case Pending::None: break;
  }
}

int CueEditor::Mouse(int column, int row, MouseButton, ShiftState) {
  // Test mode and capture move the cursor by their keys only.
  if (!open_ || search_ != Search::None || testing_ || capture_ != CaptureSource::None) return 0;
  if (column < window_.x1 + 2 || column > window_.x1 + 70) return 0;
  if (row < window_.y1 + 3 || row > window_.y2 - 3) return 0;
  UpdateRows();
  const int pageRow = row - (window_.y1 + 3);
  // A click below the last row selects that row.
  const int line = std::min(list_.top + pageRow, list_.totalRows - 1);
  MoveCursor(line, CueFieldAtColumn(Line(line).Type, column - window_.x1));
  if (block_.state == 1 && block_.program == program_) block_.end = CursorLine();
  // MoveCursor may have drawn already, but with the old end of the block.
  DrawAll();
  return 0;
}

int CueEditor::Refresh() {
  if (!open_) return handler::None;
  if (ctx_.windows.Active() == &window_) {
    // A run that opened meanwhile owns the program clock: the capture on it ends.
    if (capture_ == CaptureSource::InternalClock &&
        ctx_.engine.WithLock([&](Composition&) { return ctx_.runner.IsOpen(); })) {
      EndCapture();
      DrawAll();
    }
    if (testing_) DrawTestPanels(false);
    // During a capture this text contains the running time, so the header is redrawn only when the
    // shown time or the mode changes.
    if (ModeHeaderText() != headerShown_) DrawHeader();
  }
  if (reversalLine_ >= 0) {
    const int from = reversalLine_;
    reversalLine_ = -1;  // asked once, whatever the answer
    if (ctx_.services.Ask().MessageBox(MessageBoxKind::YesNo, kCueAskRenumberReversal) ==
        kMessageBoxOk) {
      Edit([&] { RenumberCueLines(ctx_.data, program_, from); });
    }
    if (ctx_.windows.Active() == &window_) DrawAll();
  }
  return handler::None;
}

}  // namespace qzt
