// Drawing the cue program editor: the header, one row per visible line with the part-usage
// strip, the cursor, the key bar and the block status.
#include <algorithm>
#include <string>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueRowText.h"
#include "ui/ByteFormat.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// These offsets are repeated as plain 2 and 3 in FieldColumn, CursorRow and Mouse in
// CueEditor.cpp; if they differ, inputs and clicks miss the drawn fields.
constexpr int kListX = 2;    // the list's left edge in the window
constexpr int kFirstRow = 3;
constexpr int kStripX = kListX + kCueStripX;
constexpr const char* kBlockStatusLead = "ブロック選択中 ";

// Parts count from 0 and the three colours repeat: 0 and 3 take HeaderC, 1 and 4 HeaderM, 2
// HeaderG.
int PartColorOf(int part) {
  switch (part) {
    case 1:
    case 4: return color::HeaderM;
    case 2: return color::HeaderG;
    default: return color::HeaderC;
  }
}

}  // namespace

void CueEditor::DrawAll() {
  if (!open_) return;
  // The part masks come first because DrawStrip reads them. They are written into the cue lines,
  // hence the engine's mutex.
  Edit([&] { ctx_.data.ComputePartMask(program_); });
  DrawHeader();
  DrawRows();
  DrawKeyBar();
  DrawStatus();
  DrawTestPanels(false);
  ctx_.screen.SetNormal();
}

// Refresh compares this text with headerShown_ to decide on a redraw; it is empty in plain
// editing.
std::string CueEditor::ModeHeaderText() const {
  if (testing_) return kCueTestHeader;
  if (capture_ == CaptureSource::None) return {};
  const char* lead = capture_ == CaptureSource::InternalClock ? kCueInternalClockHeader : kCueTimecodeHeader;
  // A negative time is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned value.
  return lead + TimeValueScreenText(static_cast<uint32_t>(std::max(CaptureTime(), 0)), ctx_.env.Env.TimeUnit);
}

void CueEditor::DrawHeader() {
  ChScreen& s = ctx_.screen;
  const int inner = window_.width - 2;
  const std::string name = FitSjis(FieldBytes(ctx_.data.Cues.CueProgramName[program_], kLongNameWidth), 20);
  headerShown_ = ModeHeaderText();
  std::string header = Utf8ToSjis(" ﾌﾟﾛｸﾞﾗﾑ") + StrPrintf("%2d : ", program_ + 1) + name +
                       Utf8ToSjis("   表示:") + FitSjis(Utf8ToSjis(CueFilterName(filter_)), 6) +
                       Utf8ToSjis(headerShown_);
  s.SetColors(color::HeaderY, color::WinBg);
  window_.WinLocate(1, 1);
  s.PrintSjis(FitSjis(header, inner));
  std::string captions = Utf8ToSjis(" ｷｭｰNo. 時:分:秒.   ﾀｲﾌﾟ");
  // The captions start at window column 1, so kStripX - 1 columns of text put the first letter at
  // kStripX, right above the strip. Five letters and two spaces then put the second group at
  // kStripX + 7, where DrawStrip starts the chase parts.
  captions = FitSjis(" " + captions, kStripX - 1);
  captions += "ABCDE  " + std::string(ctx_.env.ExChasePart ? "ABCDE" : "ABC");
  s.SetColors(color::HeaderC, color::WinBg);
  window_.WinLocate(1, 2);
  s.PrintSjis(FitSjis(captions, inner));
}

void CueEditor::DrawRows() {
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) DrawRow(list_.top + pageRow, pageRow);
}

void CueEditor::DrawRow(int line, int pageRow) {
  ChScreen& s = ctx_.screen;
  const int dy = kFirstRow + pageRow;
  const bool selecting = block_.state == 1 && block_.program == program_;
  int bg = selecting && line >= block_.Low() && line <= block_.High() ? color::HeaderM : color::WinBg;
  // Set after the selection colour, so the line executed last stands out even inside a selected
  // block.
  if (testing_ && line == lastExecuted_) bg = color::HeaderB;
  s.SetColors(color::WinFg, bg);
  window_.WinLocate(1, dy);
  s.PrintSpaces(window_.width - 2);

  const int size = Size();
  // The page can reach past the program's end. Line() would limit such an index to an existing
  // line, so these rows take the end-row pieces and get no strip.
  const bool inProgram = line < size;
  const CueLine& cue = Line(line);
  const bool dim = inProgram && !CueLineMatchesFilter(cue, filter_);
  const auto pieces = inProgram ? CueRowPieces(cue, line > 0 ? &Line(line - 1) : nullptr,
                                               ctx_.data, ctx_.env.Env.TimeUnit)
                                : CueEndRowPieces();
  for (const CueRowPiece& piece : pieces) {
    s.SetColors(dim ? color::WinNgFg : piece.color, bg);
    window_.WinLocate(kListX + piece.x, dy);
    s.PrintSjis(piece.sjis);
  }
  if (inProgram) DrawStrip(line, dy, dim);
  // Painted last, and only as a background, so the text printed before stays readable under the
  // cursor. The test against totalRows keeps the cursor off rows beyond the list.
  if (pageRow == list_.row && line < list_.totalRows) {
    const CueFieldPlace place = CueFieldAt(cue.Type, list_.col);
    window_.WinLocate(kListX + place.x, dy);
    s.PaintBg(place.width, color::Cursor);
  }
}

// Scene parts use mask bits from 0 and chase parts bits from 8, shown seven columns further right.
// Filter 7, for example, gives chasePart 1: the cell at kStripX + 8, showing bit 9, keeps its
// colour and the others turn blue. The glyph also depends on the mask of the line above, taken as
// 0 for the first line.
void CueEditor::DrawStrip(int line, int dy, bool) {
  ChScreen& s = ctx_.screen;
  const CueLine& cue = Line(line);
  const uint16_t before = line > 0 ? Line(line - 1).PartMask : 0;
  // The filter's own part keeps its colour; the others turn blue while a part is chosen.
  const int scenePart = filter_ >= 1 && filter_ <= 5 ? filter_ - 1 : -1;
  const int chasePart = filter_ >= 6 && filter_ <= 10 ? filter_ - 6 : -1;
  const bool partFilter = scenePart >= 0 || chasePart >= 0;
  auto cell = [&](int dx, int bit, int part, bool chosen) {
    s.SetColors(partFilter && !chosen ? color::PureBlue : PartColorOf(part), color::WinBg);
    window_.WinLocate(dx, dy);
    s.PrintSjis(std::string(1, static_cast<char>(CuePartGlyph(cue, before, bit))));
  };
  for (int p = 0; p < kParts; ++p) cell(kStripX + p, p, p, p == scenePart);
  for (int p = 0; p < ctx_.env.ChasePartCount(); ++p) cell(kStripX + 7 + p, 8 + p, p, p == chasePart);
}

// The modes are tested in the same order as in Key, so the bar shows the keys that are really in
// force.
void CueEditor::DrawKeyBar() {
  std::string bar;
  if (testing_)
    bar = kCueTestBar;
  else if (capture_ != CaptureSource::None)
    bar = capture_ == CaptureSource::InternalClock ? kCueInternalCaptureBar : kCueTimecodeCaptureBar;
  else if (search_ != Search::None)
    bar = kCueSearchBar;
  else if (shiftBar_)
    bar = list_.col <= 4 ? kCueShiftBarNumbers : kCueShiftBarContents;
  else
    bar = CueFieldKeyBar(Line(CursorLine()).Type, list_.col, ctx_.env.ExChasePart);
  // DrawAll comes here after nearly every key, so the bar is set only when its text differs.
  if (ctx_.screen.FuncKeyText() != bar) ctx_.screen.SetFuncKeys(bar);
}

// Only a status text that begins with the block lead is cleared, so a message from Refuse survives
// the redraw that follows the key.
void CueEditor::DrawStatus() {
  ChScreen& s = ctx_.screen;
  if (block_.state == 1 && block_.program == program_) {
    s.ShowStatus(std::string(kBlockStatusLead) + std::to_string(block_.Lines()) + "行");
  } else if (s.StatusText().starts_with(kBlockStatusLead)) {
    s.ShowStatus("");
  }
}

}  // namespace qzt
