// Annual timer list report.
#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kAnnualRule = 82;

int DateCount(const DateList& dates) {
  int count = 0;
  while (count < kAnnualDates && dates[count] != -1) ++count;
  return count;
}

std::string DateText(int32_t date, bool everyYear) {
  unsigned month = static_cast<unsigned>(PackedMonth(date));
  unsigned day = static_cast<unsigned>(PackedDay(date));
  if (everyYear) return StrPrintf("XX/%02u/%02u", month, day);
  return StrPrintf("%02u/%02u/%02u", static_cast<unsigned>(PackedYear(date) % 100), month, day);
}

std::string Marks(int16_t mask, int firstBit, int lastBit) {
  std::string text;
  for (int bit = firstBit; bit <= lastBit; ++bit) text += (mask & (1 << bit)) ? "* " : "- ";
  return text;
}

std::string CountText(int count) { return count == 0 ? "__" : StrPrintf("%2d", count); }

std::string TimeTableColumn(const AnnualTimerEntry& entry, const TimeTableSet& tables) {
  int table = entry.TimeTableNo;
  if (table == -1) return PadColumns("__", 23);
  std::string name;
  if (table >= 0 && table < kTimeTables) name = FieldBytes(tables.Tables[table].Name, kLongNameWidth);
  return StrPrintf("%2d ", table + 1) + PadColumns(name, 20);
}

}  // namespace

std::string AnnualTimerReport(const AnnualTimer& annual, const TimeTableSet& tables) {
  ReportText report;
  report.Utf8Line("年間タイマー リスト");
  report.Utf8Line(" 期間              |週          |曜日          |指定|除外|実行する時間表");
  report.Utf8Line(" 開始日    最終日  |1 2 3 4 5 隔|日月火水木金土|    |    |No. 名前");
  report.Rule(kAnnualRule);
  for (int i = 0; i < kAnnualEntries && annual.Entries[i].FirstDate != -1; ++i) {
    const AnnualTimerEntry& entry = annual.Entries[i];
    bool everyYear = (entry.FirstDate & kEveryYearBit) != 0;
    std::string line = ' ' + DateText(entry.FirstDate, everyYear) + Sjis("～") +
                       DateText(entry.LastDate, everyYear);
    line += ' ' + Marks(entry.WeekMask, 0, 4);
    line += ' ' + Marks(entry.WeekMask, 5, 5);
    line += ' ' + Marks(entry.DayMask, 0, 6);
    line += ' ' + CountText(DateCount(CopyOfArray(entry, &AnnualTimerEntry::IncludeDates))) + "   ";
    line += CountText(DateCount(CopyOfArray(entry, &AnnualTimerEntry::ExcludeDates))) + "   ";
    line += TimeTableColumn(entry, tables);
    report.Line(line);
  }
  report.Rule(kAnnualRule);
  return report.Take();
}

}  // namespace qzt
