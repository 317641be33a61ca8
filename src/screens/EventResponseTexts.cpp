#include "screens/EventResponseTexts.h"

#include "engine/CueRunner.h"
#include "screens/RunScreenTexts.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr int kProgramPartWidth = 32;

std::string ClockName(int clock) {
  switch (clock) {
    case ClockInternal: return "内ｸﾛｯｸ";
    case ClockTimecode: return "時ｺｰﾄﾞ";
    case ClockTrigger: return "ﾄﾘｶﾞｰ ";
    default: return "______";
  }
}

// The cue number of a line of the program, or "----. " for a line past its end.
std::string CueOfLine(const ShowData& data, int program, int line) {
  if (line < 0 || line >= data.CueProgramSize(program)) return "----. ";
  return CueNoText(data.Cues.Lines[program][line].CueNo);
}

std::string ContactText(uint8_t action) {
  switch (action) {
    case 1: return "ON ";
    case 2: return "OF ";
    case 4: return "PL ";
    default: return "__ ";
  }
}

std::string AcceptText(int16_t accept) {
  switch (accept) {
    case 1: return "禁 ";
    case 3: return "許 ";
    default: return "---";
  }
}

}  // namespace

EventColumnSpan EventColumnAt(int column) {
  switch (column) {
    case EventColProgram: return {0, 3};
    case EventColClock: return {3, 6};
    case EventColMode: return {10, 6};
    case EventColTop: return {17, 6};
    case EventColEnd: return {24, 6};
    case EventColAccept: return {kProgramPartWidth + 24, 3};
    default: return {kProgramPartWidth + (column - EventColContact1) * 3, 2};
  }
}

std::string EventRowLabel(int entry) {
  if (entry == 0) return "TC_In: ";
  if (entry == 1) return "TC_Of: ";
  return StrPrintf("  %3d: ", entry - 1);
}

std::string EventRowText(const EventEntry& e, const ShowData& data) {
  std::string text;
  if (e.Program == EventNextCue) {
    text = FitCells("【外部トリガー次送りに使用】", kProgramPartWidth);
  } else if (e.Program == EventTimeCorrection) {
    text = FitCells("【時刻修正に使用】", kProgramPartWidth);
  } else if (e.Program < 0 || e.Program >= kCuePrograms) {
    text = " _ ______ ______ ______ ______  ";
  } else {
    text = StrPrintf(" %1d ", e.Program + 1) + ClockName(e.ClockSource) + ' ' +
           RunModeName(e.RunMode) + ' ' + CueOfLine(data, e.Program, e.TopLine) + ' ' +
           CueOfLine(data, e.Program, e.EndLine) + "  ";
  }
  for (uint8_t c : e.Contacts) text += ContactText(c);
  return text + AcceptText(e.Accept);
}

std::string EventColumnKeyBar(int column) {
  switch (column) {
    case EventColProgram: return "次送り|時修正|$$$$$$$$ヘルプ|メﾆｭｰ";
    case EventColClock: return "内ｸﾛｯｸ|時ｺｰﾄﾞ|$$$$$$$$ヘルプ|メﾆｭｰ";
    case EventColMode: return " 一回|繰返し|TC読込|GE一回|GE繰返|$$$$$ヘルプ|メﾆｭｰ";
    case EventColEnd: return " 最後|$$$$$$$$$ヘルプ|メﾆｭｰ";
    case EventColAccept: return " 禁止| 許可|$$$$$$$$ヘルプ|メﾆｭｰ";
    case EventColTop: return "$$$$$$$$$$ヘルプ|メﾆｭｰ";
    default: return " ＯＮ|ＯＦＦ|パルス|$$$$$$$ヘルプ|メﾆｭｰ";
  }
}

}  // namespace qzt
