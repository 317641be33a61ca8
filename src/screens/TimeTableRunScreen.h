#pragma once
// The time-table run screen "年間タイマーによる実行": today's table with the rows still
// waiting, the clock, sunrise and sunset, and the keys that start and stop the schedule.
// The cursor keys and the wheel scroll the rows when there are more than the window holds.
// While it is open the engine may post due rows (request 10); the application core performs
// them and opens the cue program run screen over this one.
#include <string>
#include <vector>

#include "engine/TimeTableSchedule.h"
#include "screens/RunScreenClock.h"
#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kTimeTableRunTitle = " 年間タイマーによる実行";
inline constexpr int kTimeTableRunHelp = 1023;

namespace ttlayout {
constexpr int Right = 91;
constexpr int Bottom = 28;
constexpr int ClockRow = 1;
constexpr int HeadingRow = 3;
constexpr int ColumnRow1 = 5;
constexpr int ColumnRow2 = 6;
constexpr int FirstEntryRow = 7;
constexpr int EntryRows = Bottom - FirstEntryRow;  // rows of entries the window holds
constexpr int EntryX = 2;
}  // namespace ttlayout

// The key bar with and without AutoRun.
std::string TimeTableRunKeyBar(bool autoRun);

class TimeTableRunScreen {
 public:
  TimeTableRunScreen(ScreenContext& context, WallClockFn wallClock);
  TimeTableRunScreen(const TimeTableRunScreen&) = delete;
  TimeTableRunScreen& operator=(const TimeTableRunScreen&) = delete;

  // 1 when opened, 0 when the screen is open already.
  int Open(ChWindow* parent, ScheduleOpening kind);
  // Closes without a question (AutoRun off); the accept flags are cleared.
  void Stop();
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  int Key(int key, ShiftState shift);
  int Refresh();

 private:
  struct View {
    WallTime now;
    bool autoRun = false;
    int table = -1;
    int rowCount = 0;
    int32_t sunrise = -1, sunset = -1;
    int previousRow = -1;
    std::vector<TimeTableEntry> rows;  // the rows the screen lists, in order
    std::vector<int> rowNumbers;
  };

  View TakeView();
  void DrawAll();
  void DrawHeadings();
  void Draw(const View& v);
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);
  void CloseWindow();

  ScreenContext& ctx_;
  WallClockFn wallClock_;
  ChWindow window_;
  ChList list_;  // the page of listed rows shown; no cursor
  bool open_ = false;
  std::string shownKeys_;
  std::vector<std::string> shownRows_;
};

}  // namespace qzt
