/*
 * Drives the date list editor with scripted keys and checks the dates left in annual entry 0, the
 * text of its window and its limit of rows. A test puts dates into the shared record, opens the
 * editor on entry 0, places the cursor by row and field, and sends keys. Results are read back
 * from memory, because closing this editor writes no file.
 */
#include "screens/calendar/DateListEditor.h"

#include <gtest/gtest.h>

#include "CalendarEditorFixture.h"

namespace qzt {
namespace {

class DateListEditorTest : public testing::Test, public CalendarEditorFixture {
 protected:
  DateListEditorTest() { PutAnnual(0, AnnualRecord(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0x1F, 0x7F, 0)); }
  DateListEditor& Editor() { return editors.Dates(); }
  void PutDates(const std::vector<int32_t>& dates) {
    // Only the first slots are overwritten, so a caller that needs a shorter list than before must
    // clear the entry first.
    for (std::size_t i = 0; i < dates.size(); ++i) data->Annual.Entries[0].IncludeDates[i] = dates[i];
  }
  DateList Include() { return CopyOfArray(data->Annual.Entries[0], &AnnualTimerEntry::IncludeDates); }
  std::vector<int32_t> Listed() {
    std::vector<int32_t> v;
    // AnnualRecord fills the record with 0xFF bytes, so an unused date slot reads as -1.
    for (int32_t d : Include())
      if (d != -1) v.push_back(d);
    return v;
  }
  std::string RowText(int row, int count) {
    ChWindow* w = Editor().Window();
    return Text(w->x1 + DateListEditor::RowX, w->y1 + DateListEditor::FirstRow + row, count);
  }
};

TEST_F(DateListEditorTest, KeysGiveTheDates) {
  const int32_t a = PackDate(2024, 12, 24), b = PackDate(2024, 3, 20), c = PackDate(2025, 1, 1);
  struct Case {
    const char* what;
    std::vector<int32_t> before;
    int row, field;
    std::vector<Step> steps;
    std::vector<int32_t> after;
  };
  // Fields 0, 1 and 2 are year, month and day. An accepted input moves the cursor on, so 25, 2 and
  // 14 typed in turn give 2025-02-14 without arrow keys. A refused one stays in its field, hence
  // the Right key between month 13 and day 32.
  const Case cases[] = {
      {"a day on the empty row: today's date with that day", {a}, 1, 2, {T('5', "5")}, {a, PackDate(2024, 6, 5)}},
      {"a cancelled input keeps today's date", {}, 0, 0, {C('2')}, {PackDate(2024, 6, 21)}},
      {"year, month and day in turn", {a}, 0, 0, {T('2', "25"), T('2', "2"), T('1', "14")}, {PackDate(2025, 2, 14)}},
      {"month 13 and day 32 are refused", {a}, 0, 1, {T('1', "13"), K(vk::Right), T('3', "32")}, {a}},
      {"F5 sorts", {a, c, b}, 0, 0, {K(vk::F5)}, {b, a, c}},
      {"F10 removes at once", {a, b, c}, 0, 1, {K(vk::F10)}, {b, c}},
      {"F10 on the empty row removes nothing", {a}, 1, 0, {K(vk::F10)}, {a}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    data->ClearAnnualEntry(0);
    PutAnnual(0, AnnualRecord(PackDate(2024, 1, 1), PackDate(2024, 12, 31), 0x1F, 0x7F, 0));
    PutDates(cs.before);
    Editor().Open(&mainWindow, 0, false);
    Editor().MoveCursor(cs.row, cs.field);
    Keys(cs.steps);
    EXPECT_EQ(Press(vk::Escape), handler::Closed);
    EXPECT_EQ(Listed(), cs.after);
    EXPECT_TRUE(services.dialogs.ScriptUsedUp());
  }
  EXPECT_FALSE(FileExists(DataFilePath(folder.path(), DataFile::Shd)));  // saved by its opener
}

TEST_F(DateListEditorTest, RowsShowTheWeekdayAndTheListStopsAtFifty) {
  PutDates({PackDate(2024, 12, 24), PackDate(2025, 1, 1)});
  Editor().Open(&mainWindow, 0, false);
  EXPECT_EQ(Text(60, 4, 13), " 指定日の設定");
  EXPECT_EQ(RowText(-1, 15), " 日付          ");
  EXPECT_EQ(RowText(0, 13), "24/12/24 (火)");
  EXPECT_EQ(RowText(1, 13), "25/01/01 (水)");
  EXPECT_EQ(RowText(2, 14), "__ __ __      ");
  ChWindow* w = Editor().Window();
  EXPECT_EQ(Text(w->x1 + DateListEditor::RowX, w->y2 - 1, 8), "ｻｲｽﾞ:  2");
  EXPECT_EQ(screen.FuncKeyText(), "$$$$ソート|$$$$行削除");
  Press(vk::Escape);

  std::vector<int32_t> many;
  // Twenty-eight days a month keep the dates valid and distinct: i = 48 gives 2024-02-21.
  for (int i = 0; i < kAnnualDates - 1; ++i) many.push_back(PackDate(2024, 1 + i / 28, 1 + i % 28));
  PutDates(many);
  Editor().Open(&mainWindow, 0, false);
  // One slot is still free, and this is its empty row. Typing year 30 there starts from today,
  // giving 2030-06-21.
  Editor().MoveCursor(kAnnualDates - 1, 0);
  Keys({T('3', "30")});
  EXPECT_EQ(data->IncludeDateCount(0), kAnnualDates);
  Press(vk::End);
  // With the list full there is no empty row after it, so End stops on the last date.
  EXPECT_EQ(Editor().CursorRow(), kAnnualDates - 1);
  EXPECT_EQ(PackedCopy(data->Annual.Entries[0].IncludeDates[kAnnualDates - 1]), PackDate(2030, 6, 21));
}

}  // namespace
}  // namespace qzt
