/*
 * Turns the operator's keys and mouse clicks into calls on the cue runner and paints the runner's
 * state into a text window. Open starts the run, hooks the window's handlers and paints the whole
 * screen. After that, input and refreshes lead to TakeView, which copies the state, and to Draw,
 * which compares the copy with shown_ and repaints mainly what differs. Emptying shown_ therefore
 * forces a full repaint. Questions, line input and messages run outside the engine lock, so the
 * engine does not wait for the operator.
 */
#include "screens/RunScreen.h"

#include <cmath>
#include <cstring>

#include "screens/RunScreenCueLine.h"
#include "screens/RunScreenTexts.h"
#include "ui/ByteFormat.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

// Rounded up, so a last row that is only partly filled would still count: (512 + 31) / 32 = 16.
constexpr int kLevelRows = (kChannels + runlayout::LevelsPerRow - 1) / runlayout::LevelsPerRow;
constexpr int kSoundNameCells = 12;
constexpr int kDmxPlayNameCells = 11;

// Rows are relative to the window. FieldInput places the input line with them and Mouse tests
// clicks against them, so both must use this one mapping.
int FieldRow(RunField field) {
  switch (field) {
    case RunField::TopCue: return runlayout::TopRow;
    case RunField::EndCue: return runlayout::EndRow;
    default: return runlayout::ProgramRow;
  }
}

// FieldInput casts an accepted code straight to char, so this range has to coincide with the
// characters '0' to '9'.
bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }

}  // namespace

// wallClock must hold a callable: TakeView calls it for every drawing, and an empty std::function
// throws.
RunScreen::RunScreen(ScreenContext& context, WallClockFn wallClock)
    : ctx_(context), wallClock_(std::move(wallClock)), window_(context.windows) {}

// ---------------------------------------------------------------- opening and closing

int RunScreen::Open(ChWindow* parent, int clock, int kind) {
  if (open_) return 0;
  CueRunner& runner = ctx_.runner;
  // When the runner refuses, nothing of the screen has changed yet, so there is nothing to undo.
  if (!ctx_.engine.WithLock([&](Composition&) { return runner.Open(clock, kind); })) return 0;
  open_ = true;
  clock_ = clock;
  cursor_ = RunField::Program;
  window_.Init(parent, RunScreenTitle(clock, kind), winstyle::Framed, 0, 0, runlayout::Right,
               runlayout::Bottom);
  // The handlers capture this, which stays valid because the class can be neither copied nor
  // moved.
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  window_.Open();
  DrawAll();
  return 1;
}

int RunScreen::Close() {
  if (!open_) return 0;
  CueRunner& runner = ctx_.runner;
  ctx_.engine.WithLock([&](Composition&) { return runner.Close(); });
  // Cleared before the window closes, so a Refresh arriving during the closing draws nothing.
  open_ = false;
  shown_.reset();
  window_.Close();
  return 1;
}

// Tells the kind of run, not its progress: it is true before the start as well.
bool RunScreen::TriggerRunActive() const {
  if (!open_) return false;
  const CueRunner& runner = ctx_.runner;
  return ctx_.engine.WithLock(
      [&](Composition&) { return runner.IsOpen() && runner.State().Clock == ClockTrigger; });
}

void RunScreen::StepTriggerRun() {
  if (!open_) return;
  CueRunner& runner = ctx_.runner;
  ctx_.engine.WithLock([&](Composition&) { runner.TriggerStep(); });
  // A step may come while another window is in front, and drawing would paint over it. shown_ then
  // stays as it was, so the next drawing still finds the differences.
  if (window_.active) Draw(TakeView());
}

// ---------------------------------------------------------------- keys

int RunScreen::Key(int key, ShiftState) {
  CueRunner& runner = ctx_.runner;
  auto locked = [&](auto&& f) { return ctx_.engine.WithLock([&](Composition&) { return f(); }); };
  switch (key) {
    // The labels and the key bar are painted by DrawAll alone, so a plain Draw would not bring
    // them back after something covered them.
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F1:
    case vk::F2:
    case vk::F3:
      ModeKey(key);
      break;
    case vk::F4:
      // Mode 1 shows the output levels and mode 0 the control levels; TakeView picks the source by
      // this value.
      locked([&] { return runner.State().DisplayMode = runner.State().DisplayMode == 0 ? 1 : 0; });
      break;
    case vk::F5:
      // StartKey draws by itself, so the common drawing below is skipped.
      return StartKey();
    case vk::F7:
      locked([&] { runner.Pause(); return 0; });
      break;
    case vk::F8:
      locked([&] { runner.Resume(); return 0; });
      break;
    case vk::F9:
      locked([&] { return runner.State().LevelFormat = runner.State().LevelFormat == 0 ? 1 : 0; });
      break;
    case vk::F10:
      if (ctx_.services.Ask().Confirm(kBlackoutQuestion)) ctx_.engine.Blackout();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(RunScreenHelpContext(clock_));
      return handler::None;
    case vk::F12:
    case vk::Escape:
      // The window may be closed by now. The result has to go back to the caller as it is, with no
      // drawing after it.
      return StopKey();
    case vk::Space:
      // Space toggles the hold only when the setting allows it and a trigger run has started. With
      // the setting off the lock is not even taken.
      if (ctx_.env.HoldBySpace &&
          locked([&] { return runner.State().Clock == ClockTrigger && runner.State().Started; }))
        ctx_.engine.ToggleOutputHold();
      break;
    case vk::Return:
      StepTriggerRun();
      return handler::None;
    case vk::Up:
      // Stepping by one relies on the RunField values being consecutive and in screen order. The
      // cursor stops at both ends and does not wrap.
      if (cursor_ != RunField::Program) cursor_ = static_cast<RunField>(static_cast<int>(cursor_) - 1);
      break;
    case vk::Down:
      if (cursor_ != RunField::EndCue) cursor_ = static_cast<RunField>(static_cast<int>(cursor_) + 1);
      break;
    default:
      // A digit opens the input line for the field under the cursor; other unknown keys leave
      // without a redraw.
      if (IsDigitKey(key)) FieldInput(key);
      else return handler::None;
      break;
  }
  if (open_) Draw(TakeView());
  return handler::None;
}

// The runner's clock decides what the keys mean: F2 selects RunGenOnce with timecode but RunRepeat
// with the other clocks, where F3 has no mode and is ignored.
void RunScreen::ModeKey(int fkey) {
  CueRunner& runner = ctx_.runner;
  ctx_.engine.WithLock([&](Composition&) {
    CueRunnerState& s = runner.State();
    if (s.Clock == ClockTimecode) {
      s.Mode = fkey == vk::F1 ? RunTcRead : fkey == vk::F2 ? RunGenOnce : RunGenRepeat;
    } else if (fkey != vk::F3) {
      s.Mode = fkey == vk::F1 ? RunOnce : RunRepeat;
    }
  });
}

// A refused start is reported after the lock is released, and the screen is redrawn in either
// case.
int RunScreen::StartKey() {
  CueRunner& runner = ctx_.runner;
  if (!ctx_.engine.WithLock([&](Composition&) { return runner.Start(); }))
    ctx_.screen.ShowStatusBeep(kTopAfterEndMessage);
  Draw(TakeView());
  return handler::None;
}

int RunScreen::StopKey() {
  CueRunner& runner = ctx_.runner;
  // Started is copied out first so that the question is asked without the lock. A run that has not
  // started closes without a question.
  const bool started = ctx_.engine.WithLock([&](Composition&) { return runner.State().Started; });
  if (started && !ctx_.services.Ask().Confirm(kStopQuestion)) return handler::None;
  Close();
  return handler::Closed;
}

void RunScreen::FieldInput(int key) {
  CueRunner& runner = ctx_.runner;
  // The fields are fixed once the run has started, so digits are then ignored.
  if (ctx_.engine.WithLock([&](Composition&) { return runner.State().Started; })) return;

  LineInputRequest request;
  // The input line takes screen coordinates, hence the window origin is added here, while Put
  // works with offsets inside the window.
  request.column = window_.x1 + runlayout::ValueX;
  request.row = window_.y1 + FieldRow(cursor_);
  // The key that opened the input becomes its first character, so the operator does not type it
  // twice.
  request.text = std::string(1, static_cast<char>(key));
  if (cursor_ == RunField::Program) {
    request.maxLength = 1;
    request.intMin = 1;
    request.intMax = kCuePrograms;
    const LineInputResult result = ctx_.services.Ask().AskLine(request);
    if (!result.Accepted()) return;
    // Programs are numbered from 1 on the screen and from 0 in the runner: a typed 3 selects index
    // 2.
    ctx_.engine.WithLock([&](Composition&) { runner.SelectProgram(result.intValue - 1); });
    return;
  }
  request.maxLength = 6;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = 9999.9;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  // The line input lets a typed -1 through any range; no cue number is negative.
  if (result.realValue < 0.0) {
    ctx_.screen.ShowStatusBeep(kBadCueNoMessage);
    return;
  }
  // Cue numbers are handed over in tenths and further decimals are dropped: 12.34 gives 123.4 and
  // then 123. The negative check above must come first, because converting a negative double to
  // uint32_t is undefined.
  const auto tenths = static_cast<uint32_t>(std::floor(result.realValue * 10.0));
  const bool top = cursor_ == RunField::TopCue;
  const bool found = ctx_.engine.WithLock(
      [&](Composition&) { return top ? runner.SetTopCue(tenths) : runner.SetEndCue(tenths); });
  if (!found) ctx_.screen.ShowStatusBeep(kBadCueNoMessage);
}

int RunScreen::Mouse(int column, int row, MouseButton, ShiftState) {
  // The border columns x1 and x2 do not count as part of a field.
  if (column <= window_.x1 || column >= window_.x2) return 0;
  for (RunField field : {RunField::Program, RunField::TopCue, RunField::EndCue}) {
    if (row == window_.y1 + FieldRow(field)) {
      cursor_ = field;
      Draw(TakeView());
    }
  }
  return 0;
}

int RunScreen::Refresh() {
  if (open_) Draw(TakeView());
  return handler::None;
}

// ---------------------------------------------------------------- drawing

RunScreen::View RunScreen::TakeView() {
  // Runner state and levels come from one lock, so they belong to the same moment. The hold, the
  // wall clock and the playback are read after it and may be slightly newer.
  View v;
  CueRunner& runner = ctx_.runner;
  ctx_.engine.WithLock([&](Composition& parts) {
    v.run = runner.State();
    v.over = runner.ProgramOver();
    v.generating = runner.GeneratorRunning();
    v.codeValid = runner.IncomingCodeValid();
    v.levels = v.run.DisplayMode == 1 ? parts.OutputLevels() : parts.ControlLevels();
    // Each cue found is the start of the next search, and -1 stays -1 to the end. If cue 5 follows
    // next cue 4 and nothing follows 5, the result is {5, -1}.
    int index = v.run.NextCue;
    for (int& following : v.following) {
      index = index < 0 ? -1 : runner.NextCue(v.run.Program, index, v.run.EndCue);
      following = index;
    }
  });
  v.hold = ctx_.engine.OutputHold();
  v.now = wallClock_();
  if (playback_) {
    v.sound = playback_->Sound();
    v.dmxPlay = playback_->DmxPlay();
  }
  return v;
}

// Leaves its colours set on the screen; Draw restores the normal ones once at its end.
void RunScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

void RunScreen::DrawAll() {
  shown_.reset();
  ChScreen& s = ctx_.screen;
  s.SetFuncKeys(RunScreenKeyBar(clock_, ctx_.env.TimeCodeType));
  Put(2, runlayout::ProgramRow, "   ﾌﾟﾛｸﾞﾗﾑ:", color::WinFg, color::WinBg);
  Put(2, runlayout::ModeRow, "    モード:", color::WinFg, color::WinBg);
  Put(2, runlayout::TopRow, "   ﾄｯﾌﾟｷｭｰ:", color::WinFg, color::WinBg);
  Put(2, runlayout::EndRow, "   ｴﾝﾄﾞｷｭｰ:", color::WinFg, color::WinBg);
  Put(2, runlayout::LastCueRow, "現在ｷｭｰ", color::HeaderY, color::WinBg);
  Put(2, runlayout::NextCueRow, "  次ｷｭｰ", color::HeaderY, color::WinBg);
  for (int c = 0; c < runlayout::LevelsPerRow; ++c)
    Put(runlayout::LevelFirstX + c * runlayout::LevelCellWidth, runlayout::LevelNumberRow,
        StrPrintf("%3d", c + 1), color::HeaderC, color::WinBg);
  // Each label is the first channel of its row: 1, 33, and so on up to 481. Four cells from column
  // 2 end just before the levels at column 6.
  for (int r = 0; r < kLevelRows; ++r)
    Put(runlayout::LevelRowLabelX, runlayout::LevelFirstRow + r,
        StrPrintf("%3d:", r * runlayout::LevelsPerRow + 1), color::HeaderC, color::WinBg);
  Draw(TakeView());
}

void RunScreen::Draw(const View& v) {
  DrawStatusRow(v);
  DrawFields(v);
  DrawCues(v);
  DrawLevels(v);
  DrawPlayback(v);
  ctx_.screen.SetNormal();
  // Stored last, because every part above still compares with the previous view.
  shown_ = v;
}

// Painted on every call without a comparison, since it carries the running times.
void RunScreen::DrawStatusRow(const View& v) {
  const CueRunnerState& r = v.run;
  // Filled by position: several neighbours are flags, so a changed member order would still
  // compile but show a wrong state.
  RunStatusFacts facts{r.Clock,  r.Started,  r.Paused,    v.over, r.NextCue,
                       r.Locked, v.generating, v.codeValid, v.hold};
  // The clock keeps the screen's own clock source: a finished run clears the runner's.
  Put(1, runlayout::StatusRow, FitCells(RunStatusText(facts), 8), color::WinHiFg, color::WinBg);
  Put(runlayout::ClockX, runlayout::StatusRow,
      RunClockText(clock_, r.Counting, r.SyncDriven, r.CurrentTime, ctx_.env.Env.TimeUnit),
      color::WinFg, color::WinBg);
  Put(runlayout::WallClockX, runlayout::StatusRow,
      StrPrintf("時刻:%02u:%02u:%02u", static_cast<unsigned>(v.now.Hour),
                static_cast<unsigned>(v.now.Minute), static_cast<unsigned>(v.now.Second)),
      color::WinFg, color::WinBg);
}

// The pattern has six cells, the width of the program number field. The checks also keep -1 and a
// bad program away from the table.
std::string RunScreen::CueFieldText(int program, int index, int cueCount) const {
  if (program < 0 || program >= kCuePrograms || index < 0 || index >= cueCount) return "  --- ";
  return CueNoText(ctx_.data.Cues.Lines[program][index].CueNo);
}

void RunScreen::DrawFields(const View& v) {
  // Started is compared because the start removes the cursor colour. The cursor is not part of
  // View, so drawnCursor_ remembers where it was painted.
  if (shown_ && shown_->run.Program == v.run.Program && shown_->run.Mode == v.run.Mode &&
      shown_->run.TopCue == v.run.TopCue && shown_->run.EndCue == v.run.EndCue &&
      shown_->run.Started == v.run.Started && drawnCursor_ == cursor_)
    return;
  drawnCursor_ = cursor_;
  auto bgOf = [&](RunField f) {
    return !v.run.Started && cursor_ == f ? color::Cursor : color::WinBg;
  };
  const int program = v.run.Program;
  const bool valid = program >= 0 && program < kCuePrograms;
  Put(runlayout::ValueX, runlayout::ProgramRow,
      valid ? StrPrintf("%6d", program + 1) : std::string("     -"), color::WinHiFg,
      bgOf(RunField::Program));
  // The stored name is Shift-JIS in a field of fixed width, while Put expects UTF-8.
  std::string name = valid ? SjisToUtf8(FieldBytes(ctx_.data.Cues.CueProgramName[program],
                                                   kLongNameWidth))
                           : std::string();
  Put(runlayout::ValueX + 7, runlayout::ProgramRow, FitCells(name, 40), color::WinFg, color::WinBg);
  Put(runlayout::ValueX, runlayout::ModeRow, RunModeName(v.run.Mode), color::WinHiFg, color::WinBg);
  Put(runlayout::ValueX, runlayout::TopRow, CueFieldText(program, v.run.TopCue, v.run.CueCount),
      color::WinHiFg, bgOf(RunField::TopCue));
  Put(runlayout::ValueX, runlayout::EndRow, CueFieldText(program, v.run.EndCue, v.run.CueCount),
      color::WinHiFg, bgOf(RunField::EndCue));
}

// Cue lines are built in Shift-JIS, so they are printed with PrintSjis and cannot go through Put.
void RunScreen::DrawCueRow(int dy, int index, int program) {
  ChScreen& s = ctx_.screen;
  s.SetColors(color::WinFg, color::WinBg);
  window_.WinLocate(runlayout::CueLineX, dy);
  const bool valid = program >= 0 && program < kCuePrograms && index >= 0 &&
                     index < ctx_.data.Cues.MaxCues;
  s.PrintSjis(valid ? RunCueLineText(ctx_.data.Cues.Lines[program][index], ctx_.data,
                                     ctx_.env.Env.TimeUnit)
                    : RunNoCueLineText());
}

void RunScreen::DrawCues(const View& v) {
  const CueRunnerState& r = v.run;
  if (shown_ && shown_->run.Program == r.Program && shown_->run.LastCue == r.LastCue &&
      shown_->run.NextCue == r.NextCue &&
      std::memcmp(shown_->following, v.following, sizeof v.following) == 0)
    return;
  DrawCueRow(runlayout::LastCueRow, r.LastCue, r.Program);
  DrawCueRow(runlayout::NextCueRow, r.NextCue, r.Program);
  // The two lines fill rows 8 and 9, right above the level heading in row 10. A larger
  // FollowingCues needs the level rows moved down.
  for (int i = 0; i < runlayout::FollowingCues; ++i)
    DrawCueRow(runlayout::NextCueRow + 1 + i, v.following[i], r.Program);
}

void RunScreen::DrawPlayback(const View& v) {
  // Whole seconds are shown: a row is drawn again only when its text changes.
  auto row = [&](int dy, const char* label, const PlaybackShown& p, const PlaybackShown* before,
                 int nameWidth) {
    const std::string text = PlaybackText(p.Playing, p.ElapsedMs, p.Name, nameWidth);
    // The texts are compared, not the structures, as ElapsedMs differs at nearly every call during
    // playback. After a full reset before is null and the row is drawn.
    if (before && PlaybackText(before->Playing, before->ElapsedMs, before->Name, nameWidth) == text)
      return;
    Put(runlayout::PlaybackX, dy, label, color::WinFg, color::WinBg);
    // Both labels are 11 cells wide, so the two values start in the same column.
    Put(runlayout::PlaybackX + 11, dy, text, p.Playing ? color::WinHiFg : color::WinNgFg,
        color::WinBg);
  };
  row(runlayout::SoundRow, "  サウンド:", v.sound, shown_ ? &shown_->sound : nullptr,
      kSoundNameCells);
  row(runlayout::DmxPlayRow, "   DMX再生:", v.dmxPlay, shown_ ? &shown_->dmxPlay : nullptr,
      kDmxPlayNameCells);
}

void RunScreen::DrawLevels(const View& v) {
  // Another format changes the look of every cell. Another display mode needs only the heading,
  // because an equal level looks the same from either source.
  const bool sameLook = shown_ && shown_->run.LevelFormat == v.run.LevelFormat;
  if (!shown_ || shown_->run.DisplayMode != v.run.DisplayMode)
    Put(2, runlayout::LevelHeadingRow, LevelGridHeading(v.run.DisplayMode), color::HeaderG,
        color::WinBg);
  for (int ch = 0; ch < kChannels; ++ch) {
    if (sameLook && shown_->levels[ch] == v.levels[ch]) continue;
    const uint8_t level = v.levels[ch];
    // Full level is highlighted only in format 1.
    const bool full = level == 255 && v.run.LevelFormat == 1;
    // Three-digit values stand side by side: every other column is drawn in another colour.
    const int plain = (ch % 2 == 1 && v.run.LevelFormat == 1) ? color::HeaderC : color::WinFg;
    // Channel index 40 lands in column 6 + 8 * 3 = 30 and row 12 + 1 = 13.
    Put(runlayout::LevelFirstX + (ch % runlayout::LevelsPerRow) * runlayout::LevelCellWidth,
        runlayout::LevelFirstRow + ch / runlayout::LevelsPerRow,
        StrPrintf("%3s", LevelCellText(level, v.run.LevelFormat).c_str()),
        full ? color::WinHiFg : plain, full ? color::WinHiBg : color::WinBg);
  }
}

}  // namespace qzt
