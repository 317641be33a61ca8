// Time table list report.
#include <algorithm>

#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kTimeTableRule = 76;

int EntryCount(const TimeTable& table) {
  int count = 0;
  while (count < kTimeTableEntries && table.Entries[count].Kind != kEntryEnd) ++count;
  return count;
}

// Sunrise and sunset offsets in whole minutes, truncated toward zero; the minus form
// only from one minute before on.
std::string SunOffsetText(int32_t offset) {
  if (offset < -5999) return StrPrintf("-%3d ", offset / -6000);
  return StrPrintf("+%3d ", offset / 6000);
}

std::string TimeColumn(const TimeTableEntry& entry) {
  switch (entry.Kind) {
    case kEntryStartUp: return Sjis("ｽﾀｰﾄｱｯﾌﾟ ");
    case kEntryNoTime: return "XX:XX:XX ";
    case kEntrySunrise: return Sjis("日出") + SunOffsetText(entry.Time);
    case kEntrySunset: return Sjis("日没") + SunOffsetText(entry.Time);
    default: return TimeHmsText(static_cast<uint32_t>(entry.Time)) + ' ';
  }
}

// Cue number of a line of a program; "----. " when there is no such line.
std::string LineCueNoText(const CueStore& cues, int program, int line) {
  int limit = std::clamp<int>(cues.MaxCues, 0, kCueLinesMax);
  if (program < 0 || program >= kCuePrograms || line < 0 || line >= limit) return "----. ";
  return CueNoText(cues.Lines[program][line].CueNo);
}

std::string ProgramColumns(const TimeTableEntry& entry, const CueStore& cues) {
  if (entry.Program == -1) return " _ ______ ______ ______ ______";
  std::string text = StrPrintf(" %1d ", entry.Program + 1);
  switch (entry.ClockSource) {
    case 1: text += Sjis("内ｸﾛｯｸ "); break;
    case 2: text += Sjis("時ｺｰﾄﾞ "); break;
    case 3: text += Sjis("ﾄﾘｶﾞｰ  "); break;
    default: break;
  }
  static const char* const kModes[] = {"一回  ", "繰返し", "TC読込", "GE一回", "GE繰返"};
  if (entry.RunMode >= 0 && entry.RunMode <= 4) text += Sjis(kModes[entry.RunMode]);
  text += ' ' + LineCueNoText(cues, entry.Program, entry.TopLine);
  text += ' ' + LineCueNoText(cues, entry.Program, entry.EndLine);
  return text;
}

std::string ContactColumns(const uint8_t (&contacts)[8]) {
  std::string text;
  for (uint8_t action : contacts) {
    switch (action) {
      case 0: text += "_ "; break;
      case 1: text += "O "; break;
      case 2: text += "F "; break;
      case 4: text += "P "; break;
      default: break;
    }
  }
  return text;
}

}  // namespace

std::string TimeTableReport(const TimeTableSet& tables, const CueStore& cues) {
  ReportText report;
  report.Utf8Line("時間表 リスト");
  for (int t = 0; t < kTimeTables; ++t) {
    const TimeTable& table = tables.Tables[t];
    int count = EntryCount(table);
    if (count == 0) continue;
    report.Line(Sjis(StrPrintf("  プログラム No.:%2d  名前:", t + 1)) +
                PadColumns(FieldBytes(table.Name, kLongNameWidth), 20));
    report.Rule(kTimeTableRule);
    report.Utf8Line(" 時刻    |キュー・プログラム             | 接点出力");
    report.Utf8Line("         |No.  実行 ﾓｰﾄﾞ    top    end   |1 2 3 4 5 6 7 8");
    report.Rule(kTimeTableRule);
    for (int e = 0; e < count; ++e) {
      const TimeTableEntry& entry = table.Entries[e];
      report.Line(' ' + TimeColumn(entry) + ProgramColumns(entry, cues) + "  " +
                  ContactColumns(entry.Contacts));
    }
    report.Rule(kTimeTableRule);
    report.EmptyLine();
  }
  return report.Take();
}

}  // namespace qzt
