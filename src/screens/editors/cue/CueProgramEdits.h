#pragma once
// The line operations of the cue program editor on the cue store: the two ways of inserting
// and deleting (contents only, where the cue number stays with its position; or whole
// numbered lines), type defaults, renumbering, copying, time shifts and the time import.
// Plain functions on the tables; the editor calls them with the engine mutex held, because
// the engine reads the program it plays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "showdata/ShowData.h"

namespace qzt {

// 24 hours in centiseconds: no start time reaches it.
inline constexpr uint32_t kCueDayLimit = 8'640'000;

// What moves with the contents of a line: always Type, PartMask and Param, never CueNo;
// StartTime only when `withTime`.
void MoveCueContents(CueLine& to, const CueLine& from, bool withTime);

// Lines i .. size-1 move down one line carrying all but their CueNo; the program grows by
// one, or at MaxCues lines the last line's contents are lost. Line i keeps what it had.
void InsertCueContents(ShowData& data, int program, int i);
// Lines i+1 .. size-1 move up one line, CueNo staying with the position; the last line
// of the program ends it (Type 0, StartTime 0, PartMask 0).
void DeleteCueContents(ShowData& data, int program, int i);
// The same two keeping every StartTime in place: a program shorter than MaxCues first
// gains a last line copied from its old last line (cue number of its own position), and
// the cursor line becomes a blank line.
void InsertCueContentsKeepingTimes(ShowData& data, int program, int i);
// Contents below i move up, times stay; the program's last line becomes a blank line.
void DeleteCueContentsKeepingTimes(ShowData& data, int program, int i);
// The reverse steps of the two above, for the undo: contents from i move down one line
// inside the program (its last line's contents are dropped, times stay); contents below i
// move up (times stay) and the program ends one line earlier.
void MoveCueContentsDownInProgram(ShowData& data, int program, int i);
void RemoveCueContentsKeepingTimes(ShowData& data, int program, int i);
// Lines i .. MaxCues-2 move down whole; the line at MaxCues-1 is lost. Nothing when line
// i has Type 0. Line i keeps what it had.
void InsertNumberedCueLine(ShowData& data, int program, int i);
// Lines i+1 .. MaxCues-1 move up whole; the last line ends the program with the cue
// number of the line before it + 10. Nothing when line i has Type 0.
void DeleteNumberedCueLine(ShowData& data, int program, int i);

// Sets a line's Type with the defaults of that Type (an unknown Type makes a blank line).
void SetCueType(CueLine& line, int16_t type);

// Cue numbers 10, 20, 30, ... for lines `from` .. MaxCues-1 (10 x (index + 1)).
void RenumberCueLines(ShowData& data, int program, int from = 0);

// The first line (from 1) whose StartTime is earlier than its predecessor's, or -1.
int FindCueTimeReversal(const ShowData& data, int program);

// Copies program `source` over program `target`: with `cursor` 0 and a source at least as
// long as the target, all MaxCues lines whole; otherwise the source's lines whole onto the
// lines from `cursor` down, stopping at MaxCues.
void CopyCueProgram(ShowData& data, int source, int target, int cursor);

// Adds `shift` to the lines from `from` to the program's end. False (and nothing changed)
// when the last line would reach 24 hours.
bool ShiftCueTimesLater(ShowData& data, int program, int from, uint32_t shift);
// Subtracts `shift` from the lines from `from` downwards, stopping at the first line whose
// time is smaller. False (nothing changed) when that is already line 0 at `from` 0.
bool ShiftCueTimesEarlier(ShowData& data, int program, int from, uint32_t shift);

// A time-list text: line k gives the start time of program line k. Characters 1-2 are
// hours, 4-5 minutes, 7-8 seconds, 10-11 frames (always at 30 per second). A line that is
// no time of day (hours from 24, minutes or seconds from 60, frames from 30) is a bad line.
constexpr int kCueImportFrameRate = 30;
struct CueTimeImport {
  std::vector<uint32_t> times;  // the lines read, in order
  bool badLine = false;         // reading stopped at a line that is no time
};
CueTimeImport ParseCueTimeList(std::string_view text, int maxLines);
// Sets the times; a line of Type 0 becomes a blank line.
void ApplyCueTimes(ShowData& data, int program, const std::vector<uint32_t>& times);

// Reads a list of hexadecimal byte values separated by blanks ("0D 0A FF"): at most 8.
// False for anything else.
bool ParseCueHexBytes(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace qzt
