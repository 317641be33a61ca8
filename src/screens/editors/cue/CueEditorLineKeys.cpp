// The cue-number field, the keys with Shift held, blocks and the insertion and deletion of
// lines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "screens/editors/cue/CueRowText.h"
#include "showdata/DataSetFiles.h"
#include "showdata/datasets/DataSetFolders.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// A real typed as a cue number, in tenths (rounded down; the small allowance keeps 12.3
// from becoming 122 through binary fractions).
uint32_t Tenths(double value) { return static_cast<uint32_t>(std::floor(value * 10.0 + 1e-6)); }

bool IsPeriodKey(int key) { return key == vk::Decimal || key == 0xBE; }

}  // namespace

bool CueEditor::Confirm(const char* question) {
  // Any answer but OK counts as a no, so callers can put their change straight behind this call.
  return ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, question) == kMessageBoxOk;
}

// ---------------------------------------------------------------- every field: F9, F10

bool CueEditor::LineKey(int key) {
  // True says the key was used, also when the line is empty or the question was answered with no.
  if (key != vk::F9 && key != vk::F10) return false;
  const int i = CursorLine();
  if (Line(i).Type == CueTypeEmpty) return true;
  if (key == vk::F9) {
    Edit([&] {
      InsertCueContents(ctx_.data, program_, i);
      // Fetched after the insertion, when line i is the new one. It starts when the line before it
      // starts, or at 0 as the first line.
      CueLine& line = Line(i);
      line.Type = CueTypeBlank;
      line.StartTime = i > 0 ? Line(i - 1).StartTime : 0;
      line.PartMask = 0;
    });
    undo_.code = static_cast<int>(CueUndoCode::LineInserted);
  } else if (Confirm(kCueAskDeleteLine)) {
    Edit([&] { DeleteCueContents(ctx_.data, program_, i); });
    undo_.code = static_cast<int>(CueUndoCode::LineDeleted);
  }
  return true;
}

// ---------------------------------------------------------------- cue-number field

bool CueEditor::NumberFieldKey(int key) {
  switch (key) {
    case vk::F1: ChooseProgram(); return true;
    case vk::F2: EditProgramName(); return true;
    case vk::F3: CopyProgram(); return true;
    case vk::F4: filter_ = NextCueFilter(filter_, ctx_.env.ExChasePart); return true;
    case vk::F5:
      // Marks a block of one line, with both ends at the cursor. State 1 means marked, as
      // CopyBlock and CutBlock require; CopyBlock raises it to 2, as PasteBlock requires.
      if (Line(CursorLine()).Type != CueTypeEmpty)
        block_ = CueBlock{1, program_, CursorLine(), CursorLine()};
      return true;
    case vk::F6: CopyBlock(); return true;
    case vk::F7: CutBlock(); return true;
    case vk::F8: PasteBlock(); return true;
    default: break;
  }
  if ((key >= vk::Key0 && key <= vk::Key9) || IsPeriodKey(key)) {
    CueNumberEntry(key);
    return true;
  }
  return false;
}

void CueEditor::ChooseProgram() {
  LineInputRequest request;
  request.prompt = kCuePromptProgram;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 1;
  request.intMin = 1;
  request.intMax = kCuePrograms;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (result.Accepted()) SwitchProgram(result.intValue - 1);
}

void CueEditor::EditProgramName() {
  LineInputRequest request;
  request.prompt = kCuePromptName;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 20;
  request.mode = inputmode::FreeText;
  request.text = ReadSjisField(ctx_.data.Cues.CueProgramName[program_], kLongNameWidth);
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  Edit([&] {
    WriteSjisField(ctx_.data.Cues.CueProgramName[program_], kLongNameWidth,
                   LeadingPartWithin(result.text, 20));
  });
}

void CueEditor::CopyProgram() {
  LineInputRequest request;
  request.prompt = kCuePromptCopy;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 1;
  request.intMin = 1;
  request.intMax = kCuePrograms;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || !Confirm(kCueAskCopy)) return;
  // The block's line numbers may not fit the program after the copy, so the block is dropped; a
  // cancelled prompt leaves it alone.
  block_ = CueBlock{};
  const int cursor = CursorLine();
  Edit([&] { CopyCueProgram(ctx_.data, result.intValue - 1, program_, cursor); });
}

void CueEditor::CopyBlock() {
  if (block_.state != 1 || block_.program != program_) {
    Refuse(kCueNoBlock);
    return;
  }
  CueLine* clipboard = ctx_.data.Cues.Lines[kCuePrograms];
  for (int k = block_.Low(); k <= block_.High(); ++k) clipboard[k] = Line(k);
  block_.state = 2;
}

void CueEditor::CutBlock() {
  if (block_.state != 1 || block_.program != program_) {
    Refuse(kCueNoBlock);
    return;
  }
  if (!Confirm(kCueAskCut)) return;
  // Must come before the deletion, while the lines are still there. It also sets state 2, so a cut
  // block can be pasted.
  CopyBlock();
  const int low = block_.Low();
  const int lines = block_.Lines();
  Edit([&] {
    for (int k = 0; k < lines; ++k) DeleteCueContents(ctx_.data, program_, low);
  });
  UpdateRows();
  MoveCursor(low, list_.col);
}

void CueEditor::PasteBlock() {
  // The program is not compared here, so a block can be pasted into another program, and more than
  // once, since the state stays 2.
  if (block_.state != 2) {
    Refuse(kCueNoBlock);
    return;
  }
  // With a block of three lines, Size() + 3 must stay below MaxCues().
  if (Size() + 1 + (block_.Lines() - 1) >= MaxCues()) {
    Refuse(kCueTooManyLines);
    return;
  }
  const CueLine* clipboard = ctx_.data.Cues.Lines[kCuePrograms];
  int at = CursorLine();
  Edit([&] {
    // k walks the clipboard and at the program, in step, so the block keeps its order. at ends
    // behind the last pasted line, where the cursor goes.
    for (int k = block_.Low(); k <= block_.High(); ++k, ++at) {
      InsertCueContents(ctx_.data, program_, at);
      MoveCueContents(Line(at), clipboard[k], true);
    }
  });
  UpdateRows();
  MoveCursor(at, list_.col);
}

void CueEditor::CueNumberEntry(int key) {
  LineInputRequest request;
  request.column = FieldColumn(0);
  request.row = CursorRow();
  request.maxLength = 6;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = 9999.9;
  // Unlike the digits, the period keys have codes that are not their character, so the text is set
  // by hand.
  request.text = IsPeriodKey(key) ? "." : std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || result.realValue < 0.0) return;
  const uint32_t tenths = Tenths(result.realValue);
  const int i = CursorLine();
  // A leading period asks for a new line in front of the cursor line; any other number jumps to
  // that cue.
  if (!result.text.empty() && result.text[0] == '.') {
    if (tenths == 0 || Line(i).Type == CueTypeEmpty) {
      Refuse(kCueOutOfRange);
      return;
    }
    // The tenths are added to the whole part of the number before: after 12.3, held as 123, typing
    // .5 gives 123 - 3 + 5 = 125, or 12.5. On the first line the whole part is 0.
    uint32_t number = tenths;
    uint32_t lower = 0;
    if (i > 0) {
      lower = Line(i - 1).CueNo;
      number = lower - lower % 10 + tenths;
    }
    // Numbers must keep rising, so the new one lies strictly between its neighbours. After 12.3,
    // both .2 and .3 are refused.
    if (number <= lower || number >= Line(i).CueNo) {
      Refuse(kCueOutOfRange);
      return;
    }
    InsertNumberedAt(i, number);
    return;
  }
  const int line = ctx_.data.FindCueLine(program_, tenths);
  // A line found beyond the rows of the list is refused like an unknown number.
  if (line < 0 || line >= list_.totalRows) {
    Refuse(kCueOutOfRange);
    return;
  }
  MoveCursor(line, 0);
  undo_.code = static_cast<int>(CueUndoCode::CursorJump);
}

// Relies on the caller to have checked that cueNo lies between its neighbours. Does nothing on an
// empty line.
bool CueEditor::InsertNumberedAt(int i, uint32_t cueNo) {
  if (Line(i).Type == CueTypeEmpty) return false;
  Edit([&] {
    InsertNumberedCueLine(ctx_.data, program_, i);
    CueLine& line = Line(i);
    line.Type = CueTypeBlank;
    line.CueNo = cueNo;
    line.StartTime = i > 0 ? Line(i - 1).StartTime : 0;
    line.PartMask = 0;
    // Keeps the new line from carrying over parameters that were in its place.
    std::memset(line.Param, 0, kCueParamWidth);
  });
  undo_.code = static_cast<int>(CueUndoCode::NumberedInserted);
  return true;
}

// ---------------------------------------------------------------- Shift keys

bool CueEditor::ShiftKey(int key) {
  // In columns 0 to 4, F9 and F10 insert or delete a whole numbered line; further right they move
  // only the contents and the times stay where they are.
  const bool numberFields = list_.col <= 4;
  const int i = CursorLine();
  const bool empty = Line(i).Type == CueTypeEmpty;
  switch (key) {
    case vk::F1: PerformUndo(); return true;
    case vk::F4: StartDiskRead(); return true;
    case vk::F5: RunFromEditor(ClockInternal); return true;
    case vk::F6: RunFromEditor(ClockTimecode); return true;
    case vk::F8:
      if (numberFields && Confirm(kCueAskRenumber)) Edit([&] { RenumberCueLines(ctx_.data, program_); });
      return true;
    case vk::F9:
      if (empty) return true;
      if (numberFields) {
        NumberedInsertKey();
      } else if (Confirm(kCueAskInsertContents)) {
        Edit([&] { InsertCueContentsKeepingTimes(ctx_.data, program_, i); });
        UpdateRows();
        // Column 5 is the first one right of the number fields; the minimum keeps the column valid
        // when there are fewer.
        list_.col = std::min(5, list_.columns - 1);
        undo_.code = static_cast<int>(CueUndoCode::ContentsInserted);
      }
      return true;
    case vk::F10:
      if (empty) return true;
      if (numberFields) {
        if (Confirm(kCueAskDeleteNumbered)) {
          Edit([&] { DeleteNumberedCueLine(ctx_.data, program_, i); });
          undo_.code = static_cast<int>(CueUndoCode::NumberedDeleted);
        }
      } else if (Confirm(kCueAskDeleteContents)) {
        Edit([&] { DeleteCueContentsKeepingTimes(ctx_.data, program_, i); });
        undo_.code = static_cast<int>(CueUndoCode::ContentsDeleted);
      }
      return true;
    case kKeyFadeUp:
    // Can return false, when the field holds no time or the limit is reached.
    case kKeyFadeDown: return AdjustFade(key);
    default: return false;
  }
}

void CueEditor::NumberedInsertKey() {
  const int i = CursorLine();
  // The new number must lie above that of the line before, and the first line has none.
  if (i == 0) return;
  const uint32_t previous = Line(i - 1).CueNo;
  LineInputRequest request;
  request.prompt = StrPrintf("%4d.", static_cast<int>(previous / 10));
  request.column = FieldColumn(0);
  request.row = CursorRow();
  request.maxLength = 6;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = 9999.9;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || result.realValue < 0.0) return;
  const uint32_t number = Tenths(result.realValue);
  // Between 12.3 and 13.0 this accepts 12.4 to 12.9, which is the check InsertNumberedAt relies
  // on.
  if (number <= previous || number >= Line(i).CueNo) {
    Refuse(kCueOutOfRange);
    return;
  }
  InsertNumberedAt(i, number);
}

// ---------------------------------------------------------------- another data set's program

void CueEditor::StartDiskRead() {
  if (!links_) return;
  // First half of the read: the selector opens here, and FinishDiskRead takes up the chosen
  // folder.
  pending_ = Pending::DataSet;
  links_->OpenDataSetSelector(&window_);
}

void CueEditor::FinishDiskRead() {
  if (!links_) return;
  const std::string chosen = links_->SelectedDataSetFolder();
  // Without a choice the program, the block and the undo record stay as they are.
  if (chosen.empty()) return;
  // Any set the selector lists is read, by its plain name and never through a link.
  const std::string file = SavedDataSetFile(chosen, DataFile::Cue);
  LineInputRequest request;
  request.prompt = kCuePromptRead;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 1;
  request.intMin = 1;
  request.intMax = kCuePrograms;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || !Confirm(kCueAskRead)) return;
  ctx_.screen.ShowStatus(kCueReading);
  // The lines arrive in the spare line array first, so that the program being edited
  // changes only once the whole program has been read.
  const CueImportResult read =
      file.empty() ? CueImportResult::OpenFailed
                   : ImportCueProgram(file, result.intValue - 1, ctx_.data, kCuePrograms);
  if (read == CueImportResult::Ok) {
    Edit([&] {
      // Copies all MaxCues() lines, so nothing of a longer old program remains behind a shorter
      // new one.
      std::memcpy(ctx_.data.Cues.Lines[program_], ctx_.data.Cues.Lines[kCuePrograms],
                  sizeof(CueLine) * static_cast<size_t>(MaxCues()));
    });
  }
  // In both cases the spare array may have been overwritten, and it is also the block clipboard,
  // so the block must go. The undo record and the cursor are reset with it.
  if (read == CueImportResult::Ok || read == CueImportResult::ReadFailed) {
    block_ = CueBlock{};
    undo_ = CueUndoRecord{};
    MoveCursor(0, 0);
  }
  if (read == CueImportResult::Ok) {
    ctx_.screen.ShowStatus(kCueReadDone);
    return;
  }
  // Takes the reading notice away before the message box reports the failure.
  ctx_.screen.ShowStatus("");
  ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, read == CueImportResult::SizeMismatch
                                                         ? kImportSizeMismatch
                                                         : kCueFileUnreadable);
}

}  // namespace qzt
