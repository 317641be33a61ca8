/*
 * Shows today's time table while the schedule runs or waits, and turns keys into schedule
 * commands. Each access to the schedule goes through the engine's lock: TakeView copies what is
 * needed into a View, and Draw prints that copy after the lock is released. Draw remembers the key
 * bar and row texts it last wrote and skips those that are unchanged, so whoever needs a full
 * repaint must clear these caches first. Opening and closing are reported to the schedule, and a
 * running schedule is stopped before its screen closes.
 */
#include "screens/TimeTableRunScreen.h"

#include "engine/Calendar.h"
#include "engine/CueActions.h"
#include "engine/TimeTableRowText.h"
#include "screens/RunScreen.h"
#include "screens/RunScreenTexts.h"
#include "ui/HandlerResult.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

// The inhibit flags of contact inputs 1..8 are kept by the cue actions.
class CueActionInhibitFlags final : public ContactInhibitFlags {
 public:
  explicit CueActionInhibitFlags(CueActions& actions) : actions_(actions) {}
  bool ContactInhibited(int input) const override { return actions_.ContactInhibited(input); }
  void ClearContactInhibits() override { actions_.ClearContactInhibits(); }

 private:
  CueActions& actions_;
};

std::string HourMinuteText(const char* label, int32_t centiseconds) {
  // A negative time means there is none to show; the dashes keep the same width as hh:mm.
  if (centiseconds < 0) return std::string(label) + "--:--";
  // A minute is 6000 hundredths of a second and the seconds are dropped: 1980000 gives 330
  // minutes, shown as 05:30.
  const int minutes = centiseconds / 6000;
  return std::string(label) + StrPrintf("%02d:%02d", minutes / 60, minutes % 60);
}

}  // namespace

std::string TimeTableRunKeyBar(bool autoRun) {
  return autoRun ? "$$$$前実行|$$$$ 暗転|ヘルプ| 停止" : "$$$$ 開始|前開始|$$$ 暗転|ヘルプ| 停止";
}

TimeTableRunScreen::TimeTableRunScreen(ScreenContext& context, WallClockFn wallClock)
    : ctx_(context), wallClock_(std::move(wallClock)), window_(context.windows) {}

int TimeTableRunScreen::Open(ChWindow* parent, ScheduleOpening kind) {
  if (open_) return 0;
  open_ = true;
  window_.Init(parent, kTimeTableRunTitle, winstyle::Framed, 0, 0, ttlayout::Right,
               ttlayout::Bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.refreshHandler = [this] { return Refresh(); };
  list_ = ChList{};
  list_.window = &window_;
  list_.pageRows = ttlayout::EntryRows;
  const LocalDateTime now = wallClock_();
  // This adapter is a local object whose address is handed to ScreenOpened, so the pointer is good
  // only until Open returns.
  CueActionInhibitFlags inhibits(ctx_.cueActions);
  ctx_.engine.WithLock(
      [&](Composition&) { ctx_.schedule.ScreenOpened(kind, now, &inhibits); });
  window_.Open();
  DrawAll();
  return 1;
}

void TimeTableRunScreen::CloseWindow() {
  ctx_.engine.WithLock([&](Composition&) { ctx_.schedule.ScreenClosed(); });
  // Cleared before the window closes, so Window() already returns nullptr and Refresh does nothing
  // while the close is under way.
  open_ = false;
  window_.Close();
}

// Does the same as F12 during a run but without the question. StopAutoRun comes before the
// ScreenClosed call in CloseWindow, and both paths keep that order.
void TimeTableRunScreen::Stop() {
  if (!open_) return;
  ctx_.engine.WithLock([&](Composition&) { ctx_.schedule.StopAutoRun(); });
  CloseWindow();
}

int TimeTableRunScreen::Key(int key, ShiftState shift) {
  TimeTableSchedule& schedule = ctx_.schedule;
  // Read once under the lock, which is released again before any question is asked, so the engine
  // is not held up while the operator decides.
  const bool autoRun = ctx_.engine.WithLock([&](Composition&) { return schedule.AutoRun(); });
  switch (key) {
    case handler::ReactivateKey:
      // Another window may have set its own key bar meanwhile, so the full redraw is used, which
      // also forgets the remembered bar.
      DrawAll();
      return handler::None;
    case vk::F5:
      ctx_.engine.WithLock([&](Composition&) {
        if (autoRun)
          schedule.RepeatPreviousRow();
        else
          schedule.StartAutoRun();
      });
      break;
    case vk::F6:
      // With AutoRun on, F6 changes nothing and only leads to the redraw below.
      if (!autoRun) ctx_.engine.WithLock([&](Composition&) { schedule.StartFromLastPassedRow(); });
      break;
    case vk::F10:
      if (ctx_.services.Ask().Confirm(kBlackoutQuestion)) ctx_.engine.Blackout();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kTimeTableRunHelp);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      if (autoRun) {
        // A refusal leaves both the schedule and the screen as they are.
        if (!ctx_.services.Ask().Confirm(kStopQuestion)) return handler::None;
        ctx_.engine.WithLock([&](Composition&) { schedule.StopAutoRun(); });
      }
      CloseWindow();
      return handler::Closed;
    default:
      if (!list_.HandleScrollKey(key, shift)) return handler::None;
      break;
  }
  // A fresh view is taken after the command, so the effect of F5 or F6 shows at once instead of at
  // the next refresh.
  Draw(TakeView());
  return handler::None;
}

int TimeTableRunScreen::Refresh() {
  if (!open_) return handler::None;
  // Everything is written again (unchanged cells are not repainted): the window may have
  // been blanked by a window closing over it.
  shownRows_.clear();
  DrawHeadings();
  Draw(TakeView());
  return handler::None;
}

TimeTableRunScreen::View TimeTableRunScreen::TakeView() {
  View v;
  v.now = wallClock_();
  const TimeTableSchedule& schedule = ctx_.schedule;
  ctx_.engine.WithLock([&](Composition&) {
    v.autoRun = schedule.AutoRun();
    v.table = schedule.TodayTable();
    v.sunrise = schedule.SunriseTime();
    v.sunset = schedule.SunsetTime();
    v.previousRow = schedule.PreviousRow();
    const TimeTable* today = schedule.Today();
    // Leaves only the lambda: the view keeps the clock, sun times and AutoRun state read so far,
    // with no rows and a total of 0.
    if (today == nullptr) return;
    // The total counts the whole table, while the list below takes only the rows the schedule
    // still shows, so the total does not shrink as rows run.
    v.rowCount = ctx_.data.TimeTableSize(v.table);
    for (int row = 0; row < v.rowCount; ++row) {
      if (!schedule.ShowsRow(row)) continue;
      // The entry is copied because Draw uses it after the lock is gone. Its table row number is
      // pushed alongside, so both vectors must grow together for Draw to find the previous row.
      v.rows.push_back(today->Entries[row]);
      v.rowNumbers.push_back(row);
    }
  });
  return v;
}

void TimeTableRunScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

void TimeTableRunScreen::DrawAll() {
  shownKeys_.clear();
  shownRows_.clear();
  DrawHeadings();
  Draw(TakeView());
}

void TimeTableRunScreen::DrawHeadings() {
  Put(ttlayout::EntryX, ttlayout::ColumnRow1, "          ", color::HeaderC, color::WinBg);
  Put(ttlayout::EntryX + 10, ttlayout::ColumnRow1, FitCells(" キュー・プログラム", 32),
      color::HeaderC, color::WinBg);
  Put(ttlayout::EntryX + 42, ttlayout::ColumnRow1, FitCells(" 接点出力", 26), color::HeaderC,
      color::WinBg);
  Put(ttlayout::EntryX, ttlayout::ColumnRow2, "  時刻   ", color::HeaderC, color::WinBg);
  Put(ttlayout::EntryX + 10, ttlayout::ColumnRow2, FitCells(" No.  実行 ﾓｰﾄﾞ    top    end  ", 32),
      color::HeaderC, color::WinBg);
  Put(ttlayout::EntryX + 42, ttlayout::ColumnRow2, " 1  2  3  4  5  6  7  8   ", color::HeaderC,
      color::WinBg);
}

void TimeTableRunScreen::Draw(const View& v) {
  const std::string keys = TimeTableRunKeyBar(v.autoRun);
  // The bar is set only when its text changes, which happens when AutoRun switches or DrawAll has
  // cleared the remembered text.
  if (keys != shownKeys_) {
    ctx_.screen.SetFuncKeys(keys);
    shownKeys_ = keys;
  }
  Put(2, ttlayout::ClockRow,
      StrPrintf("%02d:%02d:%02d", v.now.Hour, v.now.Minute, v.now.Second) + " (" +
          WeekdayName(v.now.Weekday) + ")",
      color::WinHiFg, color::WinBg);
  Put(20, ttlayout::ClockRow, v.autoRun ? "実行中" : "準備中",
      v.autoRun ? color::HeaderY : color::WinFg, color::WinBg);
  Put(30, ttlayout::ClockRow, HourMinuteText("日出:", v.sunrise), color::WinFg, color::WinBg);
  Put(42, ttlayout::ClockRow, HourMinuteText("日没:", v.sunset), color::WinFg, color::WinBg);

  Put(2, ttlayout::HeadingRow, "    本日の待機中プログラム    ", color::TitleFg, color::HeaderG);
  Put(34, ttlayout::HeadingRow,
      v.table < 0 ? std::string("No.: --") : StrPrintf("No.: %2d", v.table + 1), color::WinFg,
      color::WinBg);
  Put(44, ttlayout::HeadingRow, StrPrintf("total:%3d", v.rowCount), color::WinFg, color::WinBg);

  // Rows leave the list as they run, so the page is kept within it.
  list_.totalRows = static_cast<int>(v.rows.size());
  list_.count = list_.totalRows;
  list_.KeepPageInList();
  for (int i = 0; i < ttlayout::EntryRows; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const auto listed = static_cast<std::size_t>(list_.top + i);
    // Positions below the last listed row get an empty text, which FitCells turns into blanks;
    // this wipes a line whose row has left the list.
    const bool shown = listed < v.rows.size();
    const std::string text = shown ? TimeTableRowText(v.rows[listed], ctx_.data) : std::string();
    // The previous row is listed for F5 again; it is done, so it stands out dimmed.
    const bool previous = shown && v.rowNumbers[listed] == v.previousRow;
    // The star is never printed. It makes the key differ when a row becomes the previous one with
    // the same text, so the row is written again in the dimmed colour.
    std::string key = text + (previous ? "*" : "");
    // The cache goes by screen position, not by table row, so scrolling rewrites just the lines
    // whose content differs. After a clear it is empty and every line is written.
    if (index < shownRows_.size() && shownRows_[index] == key) continue;
    Put(ttlayout::EntryX, ttlayout::FirstEntryRow + i,
        FitCells(text, ttlayout::Right - 1 - ttlayout::EntryX),
        previous ? color::WinNgFg : color::WinFg, color::WinBg);
    if (shownRows_.size() <= index) shownRows_.resize(index + 1);
    shownRows_[index] = key;
  }
  ctx_.screen.SetNormal();
}

}  // namespace qzt
