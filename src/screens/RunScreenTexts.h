#pragma once
// The texts of the cue program run screen: title, key bars, status, clock label, mode names
// and level cells. Pure functions of the runner's state, so the screen only decides where
// they go.
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

// Window title by clock source; the start-up program has its own.
std::string RunScreenTitle(int clock, int kind);

// The function-key bar of a clock source; timeCodeType 1 (MTC) relabels F1 of time code runs.
std::string RunScreenKeyBar(int clock, int timeCodeType);

// Help context of the run screen by clock source.
int RunScreenHelpContext(int clock);

// Mode name as the mode field shows it (six cells): "一回  ", "繰返し", "TC読込", ...
std::string RunModeName(int mode);

// What the status field needs to know about the run.
struct RunStatusFacts {
  int Clock = 0;
  bool Started = false;
  bool Paused = false;
  bool Over = false;  // the runner's ProgramOver
  int NextCue = -1;
  bool Locked = false;      // time code read: the next cue is located for the code
  bool Generating = false;  // the run drives the time-code generator and it runs
  bool CodeValid = false;   // incoming time code is valid (not lost)
  bool Hold = false;        // OutputHold
};
std::string RunStatusText(const RunStatusFacts& facts);

// The clock label and program time: "内部クロック " (or "サウンド同期 "), "タイムコード ",
// "トリガー内部 " while a trigger run counts; time code runs add the frames "  (ff/fps)".
std::string RunClockText(int clock, bool counting, bool syncDriven, int32_t time, int timeUnit);

// The heading of the level grid: control channels or DMX output.
std::string LevelGridHeading(int displayMode);

// One level in the grid: percent ("..", "01".."99", "FF") or 0..255 ("...", "%3d").
std::string LevelCellText(uint8_t level, int levelFormat);

// The time and name of what plays beside the run: "hh:mm:ss" and the name padded to
// `nameWidth` cells after a blank; while nothing plays the pattern "__:__:__ ____…".
std::string PlaybackText(bool playing, int64_t elapsedMs, std::string_view name, int nameWidth);

// UTF-8 text cut or padded with blanks to exactly `width` cells.
std::string FitCells(std::string_view utf8, int width);

}  // namespace qzt
