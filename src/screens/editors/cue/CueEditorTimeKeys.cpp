// The start-time fields: shifts, the reversal check, the sort, the time import and the
// entry of hours, minutes, seconds and the fraction.
#include <algorithm>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {

std::uint32_t CueEditor::TimeInputMode() const {
  switch (ctx_.env.Env.TimeUnit) {
    case 1: return inputmode::Time24;
    case 2: return inputmode::Time30;
    case 3: return inputmode::Time25;
    default: return inputmode::TimeTenths;
  }
}

bool CueEditor::TimeFieldKey(int key) {
  switch (key) {
    case vk::F1: TimeShift(true); return true;
    case vk::F2: TimeShift(false); return true;
    case vk::F4: {
      const int line = FindCueTimeReversal(ctx_.data, program_);
      if (line >= 0)
        MoveCursor(line, list_.col);
      else
        ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, kCueNoReversal);
      return true;
    }
    case vk::F5: StartInternalCapture(); return true;
    case vk::F6: StartTimecodeCapture(); return true;
    case vk::F7:
      if (Confirm(kCueAskSort)) Edit([&] { ctx_.data.SortCueProgramByTime(program_); });
      return true;
    case vk::F8: ImportTimes(); return true;
    default: break;
  }
  if (key >= vk::Key0 && key <= vk::Key9) {
    TimeEntry(key);
    return true;
  }
  return false;
}

bool CueEditor::AskTime(const std::string& lead, uint32_t& value) {
  const bool tenths = ctx_.env.Env.TimeUnit == 0;
  LineInputRequest request;
  request.prompt = lead + (tenths ? "x" : "xx") + ") = ";
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = tenths ? 10 : 11;
  request.mode = TimeInputMode();
  request.unitsPerSecond = 100;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || result.intValue < 0) return false;
  value = static_cast<uint32_t>(result.intValue);
  return true;
}

void CueEditor::TimeShift(bool later) {
  uint32_t shift = 0;
  if (!AskTime(std::string(later ? "+" : "-") + "ｼﾌﾄ時間(xx:xx:xx.", shift)) return;
  const int from = CursorLine();
  bool ok = false;
  Edit([&] {
    ok = later ? ShiftCueTimesLater(ctx_.data, program_, from, shift)
               : ShiftCueTimesEarlier(ctx_.data, program_, from, shift);
  });
  if (!ok) Refuse(kCueBadTime);
}

void CueEditor::TimeEntry(int key) {
  const int field = list_.col;
  const int unit = ctx_.env.Env.TimeUnit;
  const int fps = FrameRateOfTimeUnit(unit);
  int high = field == 1 ? 23 : 59;
  if (field == 4) high = unit == 0 ? 9 : fps - 1;
  LineInputRequest request;
  request.column = FieldColumn(field);
  request.row = CursorRow();
  request.maxLength = field == 4 && unit == 0 ? 1 : 2;
  request.intMin = 0;
  request.intMax = high;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  const int v = result.intValue;
  const int i = CursorLine();
  Edit([&] {
    CueLine& line = Line(i);
    // A time typed on the row after the last line appends a blank line that keeps it; the
    // parts not typed come from where the line before it starts, as for any appended line.
    if (line.Type == CueTypeEmpty) {
      line.StartTime = i > 0 ? Line(i - 1).StartTime : 0;
      SetCueType(line, CueTypeBlank);
    }
    const uint32_t t = line.StartTime;
    uint32_t h = t / 360000, m = t / 6000 % 60, s = t / 100 % 60, cs = t % 100;
    switch (field) {
      case 1: h = static_cast<uint32_t>(v); break;
      case 2: m = static_cast<uint32_t>(v); break;
      case 3: s = static_cast<uint32_t>(v); break;
      default:
        cs = unit == 0 ? static_cast<uint32_t>(v * 10)
                       : static_cast<uint32_t>((v * 100 + fps / 2) / fps);
        break;
    }
    line.StartTime = h * 360000 + m * 6000 + s * 100 + cs;
  });
  undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  NextField();
}

void CueEditor::ImportTimes() {
  FileDialogRequest request;
  request.title = kCueImportTitle;
  request.folder = ctx_.env.DataFolder;
  request.filter = kCueImportFilter;
  request.defaultExt = "TXT";
  const std::optional<std::string> path = ctx_.services.ChooseOpenFile(request);
  if (!path) return;
  const std::optional<std::string> text = ReadWholeFile(*path);
  if (!text) {
    Refuse(kCueFileUnreadable);
    return;
  }
  const CueTimeImport import = ParseCueTimeList(*text, MaxCues());
  if (import.times.empty() && !import.badLine) {
    Refuse(kCueEmptyText);
    return;
  }
  Edit([&] { ApplyCueTimes(ctx_.data, program_, import.times); });
  if (import.badLine) Refuse(kCueBadFormat);
}

}  // namespace qzt
