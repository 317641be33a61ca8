/*
 * Checks the annual timer list as text: packed dates, week and day bit masks, date counts and time
 * table references go into `show`, and the lines that come back are compared whole. Time table
 * indexes are stored from zero and printed plus one. The second test looks at the raw Shift-JIS
 * bytes, since ReportLines converts to UTF-8 first.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

TEST(ReportAnnualTimer, PeriodsMasksDateCountsAndTimeTables) {
  auto show = NewShow();
  WriteSjisField(show->TimeTables.Tables[31].Name, kLongNameWidth, "週末");
  AnnualTimerEntry* entries = show->Annual.Entries;

  // The every-year bit sits in the first date alone, yet both ends of the period print XX as the
  // year.
  entries[0].FirstDate = kEveryYearBit | PackDate(0, 12, 24);  // over New Year, every year
  entries[0].LastDate = PackDate(0, 1, 5);
  entries[0].WeekMask = 0x21;  // week 1, every other week
  entries[0].DayMask = 0x41;   // Sunday, Saturday
  entries[0].IncludeDates[0] = PackDate(2026, 12, 30);
  entries[0].IncludeDates[1] = PackDate(2026, 12, 31);
  entries[0].TimeTableNo = 0;

  // Both masks stay 0 here, which gives rows of dashes, and index -1 prints __ for the time table.
  entries[1].FirstDate = PackDate(2026, 4, 1);
  entries[1].LastDate = PackDate(2026, 4, 30);
  for (int i = 0; i < 3; ++i) entries[1].ExcludeDates[i] = PackDate(2026, 4, 10 + i);
  entries[1].TimeTableNo = -1;

  // Years print as two digits, so 2105 appears as 05.
  entries[2].FirstDate = PackDate(2105, 1, 2);
  entries[2].LastDate = PackDate(2105, 1, 2);
  entries[2].WeekMask = 0x1F;
  entries[2].DayMask = 0x7F;
  for (int k = 0; k < kAnnualDates; ++k) entries[2].IncludeDates[k] = PackDate(2105, 1, 3);  // all 50
  entries[2].TimeTableNo = 31;

  entries[4] = entries[1];  // after the first empty entry: not listed

  EXPECT_EQ(
      ReportLines(AnnualTimerReport(show->Annual, show->TimeTables)),
      (std::vector<std::string>{
          "年間タイマー リスト",
          " 期間              |週          |曜日          |指定|除外|実行する時間表",
          " 開始日    最終日  |1 2 3 4 5 隔|日月火水木金土|    |    |No. 名前",
          Dashes(82),
          " XX/12/24～XX/01/05 * - - - -  *  * - - - - - *   2   __    1 no name" + Blanks(13),
          " 26/04/01～26/04/30 - - - - -  -  - - - - - - -  __    3   __" + Blanks(21),
          " 05/01/02～05/01/02 * * * * *  -  * * * * * * *  50   __   32 週末" + Blanks(16),
          Dashes(82),
      }));
}

TEST(ReportAnnualTimer, TildeIsTheCodePage932FullWidthTilde) {
  auto show = NewShow();
  show->Annual.Entries[0].FirstDate = PackDate(2026, 1, 1);
  show->Annual.Entries[0].LastDate = PackDate(2026, 1, 2);
  std::string bytes = AnnualTimerReport(show->Annual, show->TimeTables);
  // The literal is split because a hex escape takes in the hex digits that follow it: in one
  // piece, \x60 would run on into 26.
  EXPECT_NE(bytes.find("26/01/01\x81\x60" "26/01/02"), std::string::npos);
}

}  // namespace
}  // namespace qzt
