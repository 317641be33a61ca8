#include "engine/TimeTableRowText.h"

#include <cstdio>
#include <cstdlib>

namespace qzt {

namespace {

const char* ClockText(int clockSource) {
  switch (clockSource) {
    case 1: return "内ｸﾛｯｸ ";
    case 2: return "時ｺｰﾄﾞ ";
    case 3: return "ﾄﾘｶﾞｰ  ";
    default: return "       ";
  }
}

const char* ModeText(int runMode) {
  static const char* const kModes[] = {"一回  ", "繰返し", "TC読込", "GE一回", "GE繰返"};
  return runMode >= 0 && runMode <= 4 ? kModes[runMode] : "      ";
}

const char* ContactText(uint8_t action) {
  switch (action) {
    case 0: return "__ ";
    case 1: return "ON ";
    case 2: return "OF ";
    case 4: return "PL ";
    default: return "?? ";
  }
}

// A cue's number as "nnnn.t", or "nnnn. " for a whole number; "----. " for a line the
// program does not hold.
std::string CueNumberText(const ShowData& data, int program, int line) {
  if (line < 0 || line >= data.CueProgramSize(program)) return "----. ";
  uint32_t cueNo = data.Cues.Lines[program][line].CueNo;
  char buf[24];
  if (cueNo % 10 == 0) {
    std::snprintf(buf, sizeof buf, "%4u. ", cueNo / 10);
  } else {
    std::snprintf(buf, sizeof buf, "%4u.%1u", cueNo / 10, cueNo % 10);
  }
  return buf;
}

std::string SunOffsetText(const char* label, int32_t time) {
  long minutes = time / 6000;
  char buf[32];
  if (time <= -6000) {
    std::snprintf(buf, sizeof buf, "%s-%3ld", label, std::labs(minutes));
  } else {
    std::snprintf(buf, sizeof buf, "%s+%3ld", label, minutes);
  }
  return buf;
}

}  // namespace

std::string TimeTableTimeText(const TimeTableEntry& e) {
  switch (e.Kind) {
    case kEntryStartUp: return "ｽﾀｰﾄｱｯﾌﾟ";
    case kEntryNoTime: return "XX:XX:XX";
    case kEntrySunrise: return SunOffsetText("日出", e.Time);
    case kEntrySunset: return SunOffsetText("日没", e.Time);
    default: break;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", e.Time / 360000, e.Time / 6000 % 60,
                e.Time / 100 % 60);
  return buf;
}

std::string TimeTableRowText(const TimeTableEntry& e, const ShowData& data) {
  if (e.Kind == kEntryEnd) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%-63s", ".. .. ..");
    return buf;
  }
  std::string text = TimeTableTimeText(e);
  text += "  ";
  if (e.Program == -1) {
    text += " _ ______ ______ ______ ______  ";
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %1d ", e.Program + 1);
    text += buf;
    text += ClockText(e.ClockSource);
    text += ModeText(e.RunMode);
    text += ' ';
    text += CueNumberText(data, e.Program, e.TopLine);
    text += ' ';
    text += CueNumberText(data, e.Program, e.EndLine);
    text += "  ";
  }
  for (uint8_t action : e.Contacts) text += ContactText(action);
  return text;
}

}  // namespace qzt
