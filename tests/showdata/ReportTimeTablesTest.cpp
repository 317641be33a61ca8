/*
 * Fills one time table with entries of different kinds and compares the printed table, including
 * the cue numbers that the report looks up in the cue programs. Entry builds a record from its
 * arguments, with defaults that mean no program and no contact actions. Tables without entries are
 * left out, and the second test checks that not even a rule remains.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

TimeTableEntry Entry(int16_t kind, int32_t time, int16_t program = -1, int16_t clock = 1,
                     int16_t top = 0, int16_t end = 0, int16_t mode = 0,
                     std::initializer_list<uint8_t> contacts = {}) {
  // Zeroed first, so contacts that are not passed stay 0 and print as an underscore.
  TimeTableEntry entry{};
  entry.Kind = kind;
  entry.Time = time;
  entry.Program = program;
  entry.ClockSource = clock;
  entry.TopLine = top;
  entry.EndLine = end;
  entry.RunMode = mode;
  int i = 0;
  for (uint8_t c : contacts) entry.Contacts[i++] = c;
  return entry;
}

TEST(ReportTimeTables, EntriesWithTimesProgramsAndContacts) {
  auto show = NewShow();
  show->Cues.Lines[7][1].CueNo = 25;
  TimeTable& table = show->TimeTables.Tables[1];  // shown as table 2; tables 1, 3.. are empty
  WriteSjisField(table.Name, kLongNameWidth, "平日");
  // Times are in hundredths of a second: 6660000 is 66600 s, or 18:30. For sunrise and sunset they
  // are signed offsets shown in whole minutes, cut toward zero: 90000 is 900 s, so + 15.
  const TimeTableEntry entries[] = {
      Entry(kEntryStartUp, 0),
      Entry(1, 6660000, 0, 1, 0, 2, 0, {1, 2, 4}),        // 18:30:00
      Entry(kEntrySunrise, -180000, 1, 3, 0, 9999, 1, {3}),  // 30 minutes before; line 9999 is no line
      Entry(kEntrySunrise, -5900),                        // 59 s before: "+  0"
      Entry(kEntrySunset, -6000),                         // one minute before
      Entry(kEntrySunset, 90000, 7, 2, 1, 1, 4),
      Entry(kEntryNoTime, 0),
  };
  int i = 0;
  for (const TimeTableEntry& entry : entries) table.Entries[i++] = entry;

  // Program -1 blanks the clock and run mode columns too, although Entry has set values for them.
  const std::string noProgram = " _ ______ ______ ______ ______  _ _ _ _ _ _ _ _ ";
  EXPECT_EQ(ReportLines(TimeTableReport(show->TimeTables, show->Cues)),
            (std::vector<std::string>{
                "時間表 リスト",
                "  プログラム No.: 2  名前:平日" + Blanks(16),
                Dashes(76),
                " 時刻    |キュー・プログラム             | 接点出力",
                "         |No.  実行 ﾓｰﾄﾞ    top    end   |1 2 3 4 5 6 7 8",
                Dashes(76),
                " ｽﾀｰﾄｱｯﾌﾟ " + noProgram,
                " 18:30:00  1 内ｸﾛｯｸ 一回      1.     3.   O F P _ _ _ _ _ ",
                " 日出- 30  2 ﾄﾘｶﾞｰ  繰返し    1.  ----.   _ _ _ _ _ _ _ ",  // 3 is no action
                " 日出+  0 " + noProgram,
                " 日没-  1 " + noProgram,
                " 日没+ 15  8 時ｺｰﾄﾞ GE繰返    2.5    2.5  _ _ _ _ _ _ _ _ ",
                " XX:XX:XX " + noProgram,
                Dashes(76),
                "",
            }));
}

TEST(ReportTimeTables, NoEntriesGiveOnlyTheTitle) {
  auto show = NewShow();
  EXPECT_EQ(TimeTableReport(show->TimeTables, show->Cues), SjisLines({"時間表 リスト"}));
}

}  // namespace
}  // namespace qzt
