/*
 * Exercises the annual timer's list editor by typing keys on its fields and checking the records
 * in memory, the saved SHD file, the drawn rows and the key bars. A test places entries in the
 * data, opens the editor, moves the cursor and sends keys; Escape closes the editor and writes the
 * file, so saved records are compared after that. Other tests cover the date search, the date list
 * and time table editors opened on top, a full list and a save that fails. New entries take their
 * dates from the fixture's clock, 2024-06-21.
 */
#include "screens/calendar/AnnualTimerEditor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CalendarEditorFixture.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// Dates with this bit carry year 0 and are shown with XX for the year.
constexpr int32_t kEvery = kEveryYearBit;

// Reaches the editor through the shared set of editors, so the date lists and the time table
// editor it opens are the same objects the tests look at.
class AnnualTimerEditorTest : public testing::Test, public CalendarEditorFixture {
 protected:
  AnnualTimerEditor& Editor() { return editors.Annual(); }
  void Open() { editors.OpenAnnualTimerEditor(&mainWindow); }
  // The cells of list row `row` on the screen.
  std::string RowText(int row, int count) {
    // The position is taken from the open window, so this must not be called before Open.
    ChWindow* w = Editor().Window();
    return Text(w->x1 + AnnualTimerEditor::RowX, w->y1 + AnnualTimerEditor::FirstRow + row, count);
  }
};

// Keys typed on an entry, and the record the SHD file holds when the editor has closed.
TEST_F(AnnualTimerEditorTest, KeySequencesGiveTheSavedRecords) {
  // Valid on every day of 2024: five week bits, seven weekday bits and table index 0, which the
  // screen shows as table 1.
  const AnnualTimerEntry plain = AnnualRecord(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0x1F, 0x7F, 0);
  // Runs over New Year: its first date is later in the year than its last, which is a valid period
  // when every year is meant.
  const AnnualTimerEntry winter = AnnualRecord(kEvery | PackDate(0, 12, 1), kEvery | PackDate(0, 1, 31));
  // One run of the editor: `before` fills the list from entry 0, the cursor goes to `row` and
  // `field`, `steps` are typed, and `after` is what the file must then hold from entry 0 on.
  struct Case {
    const char* what;
    std::vector<AnnualTimerEntry> before;
    int row, field;
    std::vector<Step> steps;
    // Only the records listed here are compared. A record with both dates -1 and empty masks is an
    // unused one, so listing it proves that a deletion closed the gap or that nothing was added.
    std::vector<AnnualTimerEntry> after;
  };
  // Takes the entry by value, so `plain` stays unchanged for the other cases.
  auto with = [](AnnualTimerEntry e, int weeks, int days, int table) {
    e.WeekMask = static_cast<int16_t>(weeks);
    e.DayMask = static_cast<int16_t>(days);
    e.TimeTableNo = static_cast<int16_t>(table);
    return e;
  };
  // Week bits 0 to 4 are weeks 1 to 5 and bit 5 is every other week, which excludes them. F2 on
  // week 2 of 0x3F clears 0x02 and 0x20, leaving 0x1D; F1 on week 3 of 0x20 leaves 0x04. Weekday
  // bit 0 is Sunday, so Monday is 0x02 and Saturday, five fields further right, is 0x40. Tables
  // are typed from 1 and stored from 0: 3 becomes 2, and no table is -1. A first year typed over
  // XX gives the last date the clock's year, 2024, even if the period then ends before it starts.
  const Case cases[] = {
      {"a year on the empty row starts an entry from today",
       {},
       0,
       annualfield::FirstYear,
       {T('2', "25")},
       {AnnualRecord(PackDate(2025, 6, 21), PackDate(2099, 12, 31))}},
      {"a cancelled input on the empty row keeps the new entry",
       {},
       0,
       annualfield::FirstDay,
       {C('3')},
       {AnnualRecord(PackDate(2024, 6, 21), PackDate(2099, 12, 31))}},
      {"F1 on the empty row: every year from today",
       {},
       0,
       annualfield::LastMonth,
       {K(vk::F1)},
       {AnnualRecord(kEvery | PackDate(0, 6, 21), kEvery | PackDate(0, 12, 31))}},
      {"F1 on an entry drops both years",
       {plain},
       0,
       annualfield::FirstDay,
       {K(vk::F1)},
       {with(AnnualRecord(kEvery | PackDate(0, 1, 1), kEvery | PackDate(0, 12, 31)), 0x1F, 0x7F,
             0)}},
      {"a year over XX gives both dates a year",
       {winter},
       0,
       annualfield::FirstYear,
       {T('2', "25")},
       {AnnualRecord(PackDate(2025, 12, 1), PackDate(2024, 1, 31))}},
      {"a cancelled year over XX still gives this year",
       {winter},
       0,
       annualfield::FirstYear,
       {C('2')},
       {AnnualRecord(PackDate(2024, 12, 1), PackDate(2024, 1, 31))}},
      {"month and day keep XX; 02/31 ends a period",
       {winter},
       0,
       annualfield::LastMonth,
       {T('2', "2"), T('3', "31")},
       {AnnualRecord(kEvery | PackDate(0, 12, 1), kEvery | PackDate(0, 2, 31))}},
      {"the last year alone",
       {plain},
       0,
       annualfield::LastYear,
       {T('3', "30")},
       {with(AnnualRecord(PackDate(2024, 1, 1), PackDate(2030, 12, 31)), 0x1F, 0x7F, 0)}},
      {"month 13, day 32 and month 0 are refused",
       {plain},
       0,
       annualfield::FirstMonth,
       {T('1', "13"), T('0', "0"), K(vk::Right), T('3', "32")},
       {plain}},
      {"week F1 sets its bit and ends every other week",
       {with(plain, 0x20, 0, 0)},
       0,
       annualfield::Week1 + 2,
       {K(vk::F1)},
       {with(plain, 0x04, 0, 0)}},
      {"week F2 clears its bit and every other week",
       {with(plain, 0x3F, 0, 0)},
       0,
       annualfield::Week1 + 1,
       {K(vk::F2)},
       {with(plain, 0x1D, 0, 0)}},
      {"every other week alone",
       {plain},
       0,
       annualfield::EveryOtherWeek,
       {K(vk::F1)},
       {with(plain, 0x20, 0x7F, 0)}},
      {"all weeks",
       {with(plain, 0x20, 0, 0)},
       0,
       annualfield::Week5,
       {K(vk::F3)},
       {with(plain, 0x1F, 0, 0)}},
      {"weekdays: set Monday, clear Saturday",
       {with(plain, 0, 0x40, 0)},
       0,
       annualfield::Sunday + 1,
       {K(vk::F1), K(vk::Right), K(vk::Right), K(vk::Right), K(vk::Right), K(vk::Right), K(vk::F2)},
       {with(plain, 0, 0x02, 0)}},
      {"all weekdays off",
       {plain},
       0,
       annualfield::Saturday,
       {K(vk::F4)},
       {with(plain, 0x1F, 0, 0)}},
      {"time table by number",
       {plain},
       0,
       annualfield::Table,
       {T('3', "3")},
       {with(plain, 0x1F, 0x7F, 2)}},
      {"33 is no table; Delete clears the field",
       {plain},
       0,
       annualfield::Table,
       {T('4', "33"), K(vk::Delete)},
       {with(plain, 0x1F, 0x7F, -1)}},
      {"F9 inserts a new entry at the cursor",
       {plain, winter},
       1,
       annualfield::Week1,
       {K(vk::F9)},
       {plain, AnnualRecord(PackDate(2024, 6, 21), PackDate(2099, 12, 31)), winter}},
      {"F10 deletes after the OK box",
       {plain, winter},
       0,
       annualfield::Table,
       {K(vk::F10)},
       {winter, AnnualRecord(-1, -1, 0, 0)}},
      {"F5 sorts by first date",
       {plain, AnnualRecord(PackDate(2023, 5, 5), PackDate(2023, 6, 6))},
       0,
       annualfield::FirstMonth,
       {K(vk::F5)},
       {AnnualRecord(PackDate(2023, 5, 5), PackDate(2023, 6, 6)), plain}},
      {"keys on the empty row's other fields add nothing",
       {},
       0,
       annualfield::Week1,
       {K(vk::F1), K(vk::F9), K(vk::F10)},
       {AnnualRecord(-1, -1, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so entries left by the previous case must go before the next
    // list is placed.
    data->ResetAnnualTimer();
    for (std::size_t i = 0; i < c.before.size(); ++i) PutAnnual(static_cast<int>(i), c.before[i]);
    Open();
    Editor().MoveCursor(c.row, c.field);
    Keys(c.steps);
    EXPECT_EQ(Press(vk::Escape), handler::Closed);
    EXPECT_FALSE(Editor().IsOpen());
    // Whole records are compared byte for byte, so a key that also changed some other field of the
    // entry fails too.
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(SavedRecord<AnnualTimerEntry>(DataFile::Shd, i), BytesOf(c.after[i])) << "entry " << i;
    // An answer left in the script means a field did not ask for its input, and it would also be
    // handed to the next case.
    EXPECT_TRUE(services.dialogs.ScriptUsedUp());
  }
}

TEST_F(AnnualTimerEditorTest, RowsHeadersAndKeyBars) {
  // Week mask 0x05 puts stars at weeks 1 and 3, weekday mask 0x02 at Monday, and table index 2 is
  // shown as 3. The two dates below appear as their count, 2, in the include column.
  AnnualTimerEntry winter = AnnualRecord(kEvery | PackDate(0, 12, 1), kEvery | PackDate(0, 1, 31), 0x05, 0x02, 2);
  winter.IncludeDates[0] = PackDate(2024, 12, 24);
  winter.IncludeDates[1] = PackDate(2024, 12, 25);
  PutAnnual(0, winter);
  PutAnnual(1, [] {
    // The opposite pattern: 0x20 stars every other week alone, table -1 shows underscores, and one
    // date is counted in the exclude column.
    AnnualTimerEntry e = AnnualRecord(PackDate(2024, 6, 1), PackDate(2099, 12, 31), 0x20, 0x7F, -1);
    e.ExcludeDates[0] = PackDate(2024, 8, 15);
    return e;
  }());
  WriteSjisField(data->TimeTables.Tables[2].Name, kLongNameWidth, "Weekday");
  Open();
  EXPECT_EQ(Text(2, 1, 19), " 年間タイマーの編集");
  EXPECT_EQ(Text(3, 2, 18), " 期間             ");
  EXPECT_EQ(Text(3, 3, 18), " 開始日    最終日 ");
  EXPECT_EQ(RowText(0, 86),
            "XX/12/01～XX/01/31 * - * - -  -   - * - - - - -    2    __    3 Weekday               ");
  EXPECT_EQ(RowText(1, 86),
            "24/06/01～99/12/31 - - - - -  *   * * * * * * *   __     1   __                       ");
  // After two entries comes the empty row, drawn as dots, where a new entry can be typed; the rows
  // below it are wholly blank.
  EXPECT_EQ(RowText(2, 20), ".. .. ..  .. .. ..  ");
  EXPECT_EQ(RowText(3, 20), std::string(20, ' '));

  EXPECT_EQ(screen.FuncKeyText(), " 毎年|$$$ソート|$$$行挿入|行削除|ヘルプ|メﾆｭｰ");
  // The key bar changes while Shift is held and must return when it is released.
  Press(vk::Shift, shift::Shift);
  EXPECT_EQ(screen.FuncKeyText(), "$$$$表検索|$$表編集");
  Press(vk::Shift, shift::None);
  EXPECT_EQ(screen.FuncKeyText(), " 毎年|$$$ソート|$$$行挿入|行削除|ヘルプ|メﾆｭｰ");
  // The key bar follows the field: a date offers every year and sort, a week offers set and clear,
  // and a date list offers edit.
  Editor().MoveCursor(0, annualfield::Week1);
  EXPECT_EQ(screen.FuncKeyText(), "セット|クリア| 全ｾｯﾄ| 全ｸﾘｱ|$$$$行挿入|行削除|ヘルプ|メﾆｭｰ");
  Editor().MoveCursor(0, annualfield::Include);
  EXPECT_EQ(screen.FuncKeyText(), "$$$$$$$ 編集|行挿入|行削除|ヘルプ|メﾆｭｰ");
  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kAnnualTimerHelp});

  // Deleting every entry leaves the empty row alone.
  Editor().MoveCursor(0, annualfield::FirstYear);
  // The second entry moves up to row 0 after the first deletion, so the same key at the same place
  // deletes both.
  Press(vk::F10);
  Press(vk::F10);
  EXPECT_EQ(data->AnnualTimerSize(), 0);
  EXPECT_EQ(RowText(0, 18), ".. .. ..  .. .. ..");
  EXPECT_EQ(RowText(1, 18), std::string(18, ' '));
}

TEST_F(AnnualTimerEditorTest, DateSearchChecksRealDatesAndNamesTheTable) {
  // All week and weekday bits are set, so the period from 12/01 to 02/28 alone decides whether a
  // date is found.
  PutAnnual(0, AnnualRecord(kEvery | PackDate(0, 12, 1), kEvery | PackDate(0, 2, 28), 0x1F, 0x7F, 2));
  Open();
  struct Case {
    const char* typed;
    const char* status;
  };
  // Three outcomes are told apart: a table, a real date outside the period, and no date at all.
  // 24/02/29 exists but lies one day past the end, whereas 23/02/29 does not exist. Both digits of
  // month and day are required, so 24/1/1 is refused.
  const Case cases[] = {
      {"25/01/15", "  時間表 No.=3"},  // inside the period over New Year
      {"24/12/31", "  時間表 No.=3"},
      {"24/02/29", "  見つかりません"},  // a real date, after the period's end
      {"24/06/01", "  見つかりません"},
      {"24/02/30", "不正な日付です"},
      {"23/02/29", "不正な日付です"},  // 2023 is no leap year
      {"24/13/01", "不正な日付です"},
      {"24/04/31", "不正な日付です"},
      {"24/00/10", "不正な日付です"},
      {"2x/01/01", "不正な日付です"},
      {"24/1/1", "不正な日付です"},
  };
  for (const Case& c : cases) {
    // The line must be in the script before the key is pressed, because the prompt is answered
    // during that key.
    services.dialogs.TypeLine(c.typed);
    Press(vk::F5, shift::Shift);
    EXPECT_EQ(screen.StatusText(), c.status) << c.typed;
  }
  const auto& last = services.dialogs.Log().back();
  EXPECT_EQ(last.text, "日付 (YY/MM/DD)=");
  // Eight characters are exactly the length of YY/MM/DD.
  EXPECT_EQ(last.request.maxLength, 8);
}

TEST_F(AnnualTimerEditorTest, OpensTheDateListsAndTheTimeTableOverItself) {
  PutAnnual(0, AnnualRecord(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0x1F, 0x7F, 4));
  Open();
  Editor().MoveCursor(0, annualfield::Exclude);
  Press(vk::Return);
  ASSERT_TRUE(editors.Dates().IsOpen());
  EXPECT_EQ(windows.Active(), editors.Dates().Window());
  EXPECT_EQ(Text(60, 4, 13), " 除外日の設定");
  Keys({T('2', "24"), T('8', "8"), T('1', "15")});
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  Press(handler::ReactivateKey);  // as the router does for the window below
  EXPECT_EQ(PackedCopy(data->Annual.Entries[0].ExcludeDates[0]), PackDate(2024, 8, 15));
  ChWindow* w = Editor().Window();
  // The exclude count takes two cells from column 56 of the row; it shows 1 only if the editor
  // redrew after the date list closed.
  EXPECT_EQ(Text(w->x1 + AnnualTimerEditor::RowX + 56, w->y1 + AnnualTimerEditor::FirstRow, 2), " 1");

  Editor().MoveCursor(0, annualfield::Table);
  Press(vk::F8);
  ASSERT_TRUE(editors.Tables().IsOpen());
  // Opened from the table field, the editor shows the entry's own table, index 4.
  EXPECT_EQ(editors.Tables().Table(), 4);
  Press(vk::Escape);
  Press(handler::ReactivateKey);
  EXPECT_EQ(windows.Active(), Editor().Window());

  // With Shift the number is asked for instead, and the typed 7 is index 6, whatever table the
  // entry under the cursor has.
  services.dialogs.TypeLine("7");
  Press(vk::F8, shift::Shift);
  ASSERT_TRUE(editors.Tables().IsOpen());
  EXPECT_EQ(editors.Tables().Table(), 6);
  Press(vk::Escape);

  // A table field without a table opens nothing.
  Press(handler::ReactivateKey);
  Press(vk::Delete);
  Press(vk::Return);
  EXPECT_FALSE(editors.Tables().IsOpen());
}

TEST_F(AnnualTimerEditorTest, TheListNeverGrowsBeyondItsRecords) {
  // Leaves exactly one record unused, so there is still an empty row. The table numbers run with
  // the index, which lets the check after the insertion tell which entry ended up last.
  for (int i = 0; i < kAnnualEntries - 1; ++i)
    PutAnnual(i, AnnualRecord(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0, 0, i % kTimeTables));
  Open();
  Press(vk::End);
  EXPECT_EQ(Editor().CursorRow(), kAnnualEntries - 1);  // the empty row
  Editor().MoveCursor(kAnnualEntries - 1, annualfield::FirstYear);
  Keys({T('2', "25")});
  EXPECT_EQ(data->AnnualTimerSize(), kAnnualEntries);
  // The last record is now in use, so there is no empty row left to go to, and the cursor must
  // stop on the last entry rather than one past it.
  Press(vk::Down);
  Press(vk::End);
  EXPECT_EQ(Editor().CursorRow(), kAnnualEntries - 1);
  // An insertion into the full list drops the last entry.
  Press(vk::Home);
  Press(vk::F9);
  EXPECT_EQ(data->AnnualTimerSize(), kAnnualEntries);
  // Inserting at the top moves each entry down by one: the last place now holds the entry from
  // index kAnnualEntries - 2, and the one started by typing a year has dropped out.
  EXPECT_EQ(PackedCopy(data->Annual.Entries[kAnnualEntries - 1].TimeTableNo), (kAnnualEntries - 2) % kTimeTables);
  EXPECT_EQ(PackedCopy(data->Annual.Entries[0].FirstDate), PackDate(2024, 6, 21));
}

// A file that cannot be written is said on the status line, not passed over in silence.
TEST_F(AnnualTimerEditorTest, ASaveThatFailsIsReported) {
  // A directory standing at the file's path makes writing the file fail without changing any
  // permissions.
  std::filesystem::create_directory(DataFilePath(folder.path(), DataFile::Shd));
  Open();
  Press(vk::F1);
  // The failed save does not hold the editor open: it closes as usual, and the status line carries
  // the message.
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_EQ(screen.StatusText(), "保存に失敗しました");
  EXPECT_EQ(data->AnnualTimerSize(), 1);  // the entry stays in memory
}

}  // namespace
}  // namespace qzt
