/*
 * Drives the time table editor with scripted keys and checks the rows it saves, the text it draws
 * and where its cursor goes. Tests write rows straight into the shared tables, open the editor on
 * one of them, place the cursor by row and field, and press keys. The key sequences are judged by
 * the bytes in the TPR file, which are read only after Escape has closed the editor; the other
 * tests look at the tables in memory, the screen and the dialog log. Tables, rows, programs and
 * cues are counted from 0 in the data and from 1 in what is typed and shown.
 */
#include "screens/calendar/TimeTableEditor.h"

#include <gtest/gtest.h>

#include "CalendarEditorFixture.h"
#include "engine/TimeTableRowText.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr int kMinus = 189;  // the main keyboard's minus key

// A row as a cleared record with a kind and time, then run settings and contacts.
struct RowValues {
  // Kinds used here: 0 is an empty row, 1 a fixed time, 10 start-up, 20 unconditional, 50 sunrise
  // and 51 sunset.
  int16_t kind;
  // Hundredths of a second: the time of day for kind 1, a signed offset for the sun kinds. Fifteen
  // minutes before sunrise is -15 * 60 * 100 = -90000.
  int32_t time;
  // Program -1 means none; top and end are cue indexes, not cue numbers. With these defaults {0,
  // 0} equals a cleared row, which the cases use to check that a row is empty.
  int program = -1, clock = 1, top = 0, end = 0, mode = 0;
  std::vector<uint8_t> contacts = {};
  TimeTableEntry Record() const {
    // Zeroed first because the record is compared byte by byte with the file, so fields and
    // contacts not set below must have a known value.
    TimeTableEntry e{};
    e.Kind = kind;
    e.Time = time;
    e.Program = static_cast<int16_t>(program);
    e.ClockSource = static_cast<int16_t>(clock);
    e.TopLine = static_cast<int16_t>(top);
    e.EndLine = static_cast<int16_t>(end);
    e.RunMode = static_cast<int16_t>(mode);
    for (std::size_t i = 0; i < contacts.size(); ++i) e.Contacts[i] = contacts[i];
    return e;
  }
};

class TimeTableEditorTest : public testing::Test, public CalendarEditorFixture {
 protected:
  TimeTableEditorTest() {
    // Cue numbers are in tenths: 35 is cue 3.5. The four cues have indexes 0 to 3, so a
    // whole-program row for program 0 ends at 3 and one for program 1 at 1.
    MakeProgram(0, {10, 20, 35, 40});
    MakeProgram(1, {10, 20});
  }
  TimeTableEditor& Editor() { return editors.Tables(); }
  void Open(int table = 0) { editors.Tables().Open(&mainWindow, table); }
  void Put(int table, const std::vector<RowValues>& rows) {
    // Clears the full table, so that rows of an earlier case do not remain below a shorter list.
    for (int r = 0; r < kTimeTableEntries; ++r) data->ClearTimeTableEntry(table, r);
    for (std::size_t r = 0; r < rows.size(); ++r) Row(table, static_cast<int>(r)) = rows[r].Record();
  }
  // Row `row` of table 0 as the TPR file holds it.
  std::string SavedRow(int row) {
    // A saved table is its name field followed by the rows, so the offset of a row starts after
    // kLongNameWidth bytes. The text returned for a missing or short file cannot equal a record,
    // so the comparison fails with a readable reason.
    const std::string table = SavedRecord<TimeTable>(DataFile::Tpr, 0);
    if (table.empty()) return "no file";
    return table.substr(kLongNameWidth + static_cast<std::size_t>(row) * sizeof(TimeTableEntry),
                        sizeof(TimeTableEntry));
  }
  std::string RowText(int row, int count) {
    ChWindow* w = Editor().Window();
    return Text(w->x1 + TimeTableEditor::RowX, w->y1 + TimeTableEditor::FirstRow + row, count);
  }
  // The log keeps growing over a test, so callers compare two counts instead of using one alone.
  int LinesAsked() {
    int n = 0;
    for (const auto& r : services.dialogs.Log()) n += r.kind == ScriptedDialogs::Asked::Line;
    return n;
  }
};

// Each case fills table 0, opens the editor, sends its keys, checks the status line, closes, and
// compares the saved rows. A refused key must leave the row unchanged in the file as well as show
// its message.
TEST_F(TimeTableEditorTest, KeySequencesGiveTheSavedRows) {
  const RowValues eight{1, Hms(8, 0, 0)};
  // Indexes 1 and 2 are the second and third cue of program 0. Neither end of the range is at the
  // program's limit, so a case that resets it to the whole program (0 to 3) shows a difference.
  const RowValues run{1, Hms(8, 0, 0), 0, 1, 1, 2, 1};  // program 1, cues 2.0 .. 3.5, repeat
  const Step menuClosed = K(handler::ReactivateKey);  // the router's key 0 after the menu
  struct Case {
    const char* what;
    std::vector<RowValues> before;
    int row, field;
    std::vector<Step> steps;
    std::vector<RowValues> after;
    // The default expects no message, so a case without a status also proves that its keys were
    // accepted or ignored silently.
    const char* status = "";
    int inputs = -1;  // line inputs asked, when it matters
  };
  // An accepted input moves to the next field: 18, 30 and 05 typed from the hours give 18:30:05. A
  // refused one stays, so the case with hour 24 needs a Right key before minute 60. Contact keys
  // move on too: F1, F2, F3 and Delete fill four contacts with 1, 2, 4 and 0. Changing a row's
  // kind or clock also resets dependent fields; time code on the row with cues 1 to 2 gives cues 0
  // to 3 and mode 2. Sorting puts fixed times last, although their kind number is the lowest used.
  const Case cases[] = {
      {"a time on the empty row makes a fixed-time row",
       {},
       0,
       tablefield::Hours,
       {T('1', "18"), T('3', "30"), T('0', "05")},
       {{1, Hms(18, 30, 5)}}},
      {"an unconditional row becomes a fixed time",
       {{20, 0}},
       0,
       tablefield::Hours,
       {T('7', "7")},
       {{1, Hms(7, 0, 0)}}},
      {"the hundredths stay",
       {{1, Hms(8, 0, 0) + 37}},
       0,
       tablefield::Minutes,
       {T('1', "15")},
       {{1, Hms(8, 15, 0) + 37}}},
      {"hour 24 and minute 60 are refused",
       {eight},
       0,
       tablefield::Hours,
       {T('2', "24"), K(vk::Right), T('6', "60")},
       {eight},
       "範囲を超えています"},
      {"F3: unconditional", {eight}, 0, tablefield::Seconds, {K(vk::F3)}, {{20, 0}}},
      {"a second unconditional row is refused",
       {{20, 0}, eight},
       1,
       tablefield::Hours,
       {K(vk::F3)},
       {{20, 0}, eight},
       "無条件は１つだけです"},
      {"start-up from the pop-up menu",
       {{1, Hms(8, 0, 0), 1, 3, 0, 1, 1}},
       0,
       tablefield::Hours,
       {K(vk::F4), K('1'), menuClosed},
       {{10, 0, 1, 1, 0, 1, 0}}},
      {"a second start-up row is refused",
       {{10, 0}, eight},
       1,
       tablefield::Hours,
       {K(vk::F4), K('1'), menuClosed},
       {{10, 0}, eight},
       "スタートアップは１つだけです"},
      {"the start-up row again is refused too",
       {{10, 0}},
       0,
       tablefield::Hours,
       {K(vk::F4), K('1'), menuClosed},
       {{10, 0}},
       "スタートアップは１つだけです"},
      {"a cancelled menu changes nothing",
       {eight},
       0,
       tablefield::Hours,
       {K(vk::F4), K(vk::Escape), menuClosed},
       {eight}},
      {"sunrise 15 minutes before",
       {eight},
       0,
       tablefield::Hours,
       {K(vk::F4), K('2'), menuClosed, K(vk::Right), T(kMinus, "-15")},
       {{50, -90000}}},
      {"sunset, then an offset from the keypad minus",
       {eight},
       0,
       tablefield::Hours,
       {K(vk::F4), K('3'), menuClosed, K(vk::Right), T(vk::Subtract, "-120")},
       {{51, -720000}}},
      {"sun offsets beyond two hours are refused",
       {{51, 0}},
       0,
       tablefield::Minutes,
       {T('1', "121")},
       {{51, 0}},
       "範囲を超えています"},
      {"a sun offset must be a number",
       {{51, 0}},
       0,
       tablefield::Minutes,
       {T('1', "1-2")},
       {{51, 0}},
       "無効な入力文字があります"},
      {"the hours of a sun row take no input",
       {{50, 6000}},
       0,
       tablefield::Hours,
       {K('1')},
       {{50, 6000}},
       "",
       0},
      {"a program with its defaults",
       {eight},
       0,
       tablefield::Program,
       {T('2', "2")},
       {{1, Hms(8, 0, 0), 1, 1, 0, 1, 0}}},
      {"Delete: no program",
       {run},
       0,
       tablefield::Program,
       {K(vk::Delete)},
       {{1, Hms(8, 0, 0), -1, 1, 1, 2, 1}}},
      {"time code: whole program, read mode",
       {run},
       0,
       tablefield::Clock,
       {K(vk::F2)},
       {{1, Hms(8, 0, 0), 0, 2, 0, 3, 2}}},
      {"trigger", {run}, 0, tablefield::Clock, {K(vk::F3)}, {{1, Hms(8, 0, 0), 0, 3, 1, 2, 0}}},
      {"no time code for the start-up row",
       {{10, 0, 0, 1, 0, 3, 0}},
       0,
       tablefield::Clock,
       {K(vk::F2)},
       {{10, 0, 0, 1, 0, 3, 0}}},
      {"once, repeat", {run}, 0, tablefield::Mode, {K(vk::F1)}, {{1, Hms(8, 0, 0), 0, 1, 1, 2, 0}}},
      {"time-code modes only with time code", {run}, 0, tablefield::Mode, {K(vk::F4)}, {run}},
      {"generator once with time code",
       {{1, 0, 0, 2, 0, 3, 2}},
       0,
       tablefield::Mode,
       {K(vk::F4)},
       {{1, 0, 0, 2, 0, 3, 3}}},
      {"read mode puts back the whole program",
       {{1, 0, 0, 2, 1, 2, 4}},
       0,
       tablefield::Mode,
       {K(vk::F3)},
       {{1, 0, 0, 2, 0, 3, 2}}},
      {"top and end by cue number",
       {run},
       0,
       tablefield::Top,
       {T('1', "1"), T('4', "4")},
       {{1, Hms(8, 0, 0), 0, 1, 0, 3, 1}}},
      {"a top after the end is refused",
       {run},
       0,
       tablefield::Top,
       {T('4', "4")},
       {run},
       "不正なキューNo.です"},
      {"an end before the top is refused",
       {run},
       0,
       tablefield::End,
       {T('1', "1")},
       {run},
       "不正なキューNo.です"},
      {"a cue the program lacks is refused",
       {run},
       0,
       tablefield::End,
       {T('5', "5")},
       {run},
       "不正なキューNo.です"},
      {"a typed -1 is out of range as a top",
       {run},
       0,
       tablefield::Top,
       {T('1', "-1")},
       {run},
       "範囲を超えています"},
      {"and as an end", {run}, 0, tablefield::End, {T('1', "-1")}, {run}, "範囲を超えています"},
      {"no cue input in read mode",
       {{1, 0, 0, 2, 0, 3, 2}},
       0,
       tablefield::Top,
       {K('1')},
       {{1, 0, 0, 2, 0, 3, 2}},
       "",
       0},
      {"F1: the last cue",
       {run},
       0,
       tablefield::End,
       {K(vk::F1)},
       {{1, Hms(8, 0, 0), 0, 1, 1, 3, 1}}},
      {"contacts on, off, pulse, none",
       {{1, 0, -1, 1, 0, 0, 0, {0, 0, 0, 1}}},
       0,
       tablefield::Contact1,
       {K(vk::F1), K(vk::F2), K(vk::F3), K(vk::Delete)},
       {{1, 0, -1, 1, 0, 0, 0, {1, 2, 4, 0}}}},
      {"F9 inserts a fixed time of midnight",
       {eight, run},
       1,
       tablefield::Contact1,
       {K(vk::F9)},
       {eight, {1, 0}, run}},
      {"F10 deletes after the OK box",
       {eight, run},
       0,
       tablefield::Mode,
       {K(vk::F10)},
       {run, {0, 0}}},
      {"F5 sorts by kind, then time",
       {{1, Hms(8, 0, 0)}, {51, -60000}, {20, 0}, {50, 30000}, {10, 0}, {50, -30000}},
       0,
       tablefield::Hours,
       {K(vk::F5)},
       {{10, 0}, {20, 0}, {50, -30000}, {50, 30000}, {51, -60000}, {1, Hms(8, 0, 0)}}},
      {"keys on the empty row's other fields add nothing",
       {},
       0,
       tablefield::Program,
       {K('2'), K(vk::F9), K(vk::F10), K(vk::Right), K(vk::F2)},
       {{0, 0}},
       "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done before Open, so the editor starts on this case's rows and not on those the previous
    // case left.
    Put(0, c.before);
    const int asked = LinesAsked();
    Open();
    Editor().MoveCursor(c.row, c.field);
    // Removes any message left by the previous case or by opening, so the text checked below comes
    // from the keys of this case.
    screen.ShowStatus("");
    Keys(c.steps);
    // Read before Escape, while the status still belongs to the last key of the case.
    EXPECT_EQ(screen.StatusText(), c.status);
    if (c.inputs >= 0) {
      // Proves that a key was ignored without opening an input; an unchanged row alone would not
      // tell this from an input that was refused.
      EXPECT_EQ(LinesAsked() - asked, c.inputs);
    }
    EXPECT_EQ(Press(vk::Escape), handler::Closed);
    // Only the listed rows are compared. A case that shortens the table therefore lists {0, 0} at
    // the end, as the deletion does, to show that the old last row is gone.
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(SavedRow(static_cast<int>(i)), BytesOf(c.after[i].Record())) << "row " << i;
    // A typed line left over would mean that a key did not open the input it was meant for, and
    // the line would then answer an input of the next case.
    EXPECT_TRUE(services.dialogs.ScriptUsedUp());
  }
}

TEST_F(TimeTableEditorTest, RowsAreTheRunScreensTextsWithHeadersAndInfoLine) {
  // One row of each display form: start-up with a whole program, sunrise without an offset, sunset
  // 15 minutes before with contacts, and a fixed time run by time code.
  Put(2, {{10, 0, 0, 1, 0, 3, 0}, {50, 0}, {51, -90000, -1, 1, 0, 0, 0, {1, 0, 4}}, {1, Hms(18, 0, 0), 1, 2, 0, 1, 2}});
  WriteSjisField(data->TimeTables.Tables[2].Name, kLongNameWidth, "Weekday");
  // The counter is compared with its value before opening: it grows by one when the editor opens
  // and by one more when it closes.
  const int blackouts = port.blackouts;
  Open(2);
  EXPECT_EQ(port.blackouts, blackouts + 1);
  EXPECT_EQ(Text(6, 1, 13), " 時間表の編集");
  EXPECT_EQ(Text(7, 3, 9), "  時刻   ");
  EXPECT_EQ(RowText(0, 66), "ｽﾀｰﾄｱｯﾌﾟ   1 内ｸﾛｯｸ 一回      1.     4.   __ __ __ __ __ __ __ __ ");
  EXPECT_EQ(RowText(1, 40), "日出+  0   _ ______ ______ ______ ______");
  EXPECT_EQ(RowText(2, 66), "日没- 15   _ ______ ______ ______ ______  ON __ PL __ __ __ __ __ ");
  EXPECT_EQ(RowText(3, 40), "18:00:00   2 時ｺｰﾄﾞ TC読込    1.     2. ");
  // The row after the last used one is drawn as a placeholder where a new time can be typed.
  EXPECT_EQ(RowText(4, 8), ".. .. ..");
  // The literal texts above fix the format; this comparison ties the editor to the function that
  // builds the row text, so that the two cannot drift apart.
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(RowText(r, 66), TimeTableRowText(Row(2, r), *data)) << r;
  ChWindow* w = Editor().Window();
  EXPECT_EQ(Text(w->x1 + 2, w->y2 - 1, 60),
            "No.: 3 名前:Weekday" + std::string(14, ' ') + "ｽﾃｯﾌﾟ:  1/  4 13:05:09 (金)");

  // Each $ skips one key without a label: six labels take F1 to F6, two $ pass F7 and F8, and
  // insertion and deletion land on F9 and F10.
  EXPECT_EQ(screen.FuncKeyText(), "表選択| 名前|無条件|その他|ソート| 複写|$$行挿入|行削除");
  Editor().MoveCursor(3, tablefield::Clock);
  // The labels follow the cursor's field. On the clock field F1 to F3 choose the source, while F9
  // and F10 keep their meaning.
  EXPECT_EQ(screen.FuncKeyText(), "内ｸﾛｯｸ|時ｺｰﾄﾞ| ﾄﾘｶﾞｰ|$$$$$行挿入|行削除");
  EXPECT_NE(Text(w->x1 + 2, w->y2 - 1, 60).find("ｽﾃｯﾌﾟ:  4/  4"), std::string::npos);
  EXPECT_EQ(Press(vk::F12), handler::None);  // no such key here
  EXPECT_TRUE(Editor().IsOpen());
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_EQ(port.blackouts, blackouts + 2);
}

TEST_F(TimeTableEditorTest, TheCursorSkipsTheFieldsARowDoesNotUse) {
  // A sunrise, a start-up and a fixed-time row, which use different parts of the time: hours and
  // minutes, hours alone, and all three fields.
  Put(0, {{50, 0}, {10, 0}, {1, 0}});
  Open();
  struct Move {
    int row, field, key, expectedField;
  };
  // Right and Left are not mirror images on a sun row: Right stops at the minutes, where the
  // offset is typed, but Left from the program goes straight to the hours. Left from the minutes
  // also gives the hours.
  const Move moves[] = {
      {0, tablefield::Hours, vk::Right, tablefield::Minutes},    // the sun offset
      {0, tablefield::Minutes, vk::Right, tablefield::Program},  // no seconds
      {0, tablefield::Program, vk::Left,
       tablefield::Hours},  // back past seconds and the offset's second half
      {0, tablefield::Minutes, vk::Left, tablefield::Hours},
      {1, tablefield::Hours, vk::Right, tablefield::Program},  // start-up: no minutes, no seconds
      {1, tablefield::Program, vk::Left, tablefield::Hours},
      {2, tablefield::Hours, vk::Right, tablefield::Minutes},
      {2, tablefield::Program, vk::Left, tablefield::Seconds},
  };
  for (const Move& m : moves) {
    Editor().MoveCursor(m.row, m.field);
    Press(m.key);
    EXPECT_EQ(Editor().CursorField(), m.expectedField) << m.row << " " << m.field;
  }
  // Moving down onto the start-up row's minutes.
  Editor().MoveCursor(0, tablefield::Minutes);
  Press(vk::Down);
  EXPECT_EQ(Editor().CursorRow(), 1);
  // The start-up row has no minutes, so the cursor goes on to the next field in use and not back
  // to the hours.
  EXPECT_EQ(Editor().CursorField(), tablefield::Program);
}

TEST_F(TimeTableEditorTest, TableFunctionsSelectRenameAndCopy) {
  Put(0, {{1, Hms(9, 0, 0)}});
  Put(3, {{20, 0, 1, 1, 0, 1, 0}, {1, Hms(12, 0, 0)}});
  WriteSjisField(data->TimeTables.Tables[3].Name, kLongNameWidth, "Source");
  Open();
  Editor().MoveCursor(0, tablefield::Seconds);
  // The rename applies to the whole table, so it works from the seconds field of a row.
  Keys({T(vk::F2, "休日の表")});
  EXPECT_EQ(ReadSjisField(data->TimeTables.Tables[0].Name, kLongNameWidth), "休日の表");
  EXPECT_EQ(services.dialogs.Log().back().request.text, "no name");
  // Typed number 4 is table index 3, the one named Source.
  Keys({T(vk::F6, "4")});
  EXPECT_EQ(services.dialogs.Log().back().text, "  複写しますか?  ");
  // The copy replaces the single old row with both rows of the source, while the target keeps the
  // name it was just given.
  EXPECT_EQ(data->TimeTableSize(0), 2);
  EXPECT_EQ(PackedCopy(Row(0, 0).Kind), kEntryNoTime);
  EXPECT_EQ(ReadSjisField(data->TimeTables.Tables[0].Name, kLongNameWidth), "休日の表");

  Editor().MoveCursor(1, tablefield::Hours);
  // After both inputs the editor must be on index 3, with the cursor back at the first row's hours
  // although it stood on row 1.
  Keys({T(vk::F1, "33"), T(vk::F1, "4")});
  EXPECT_EQ(Editor().Table(), 3);
  EXPECT_EQ(Editor().CursorRow(), 0);
  EXPECT_EQ(Editor().CursorField(), tablefield::Hours);
  ChWindow* w = Editor().Window();
  EXPECT_EQ(Text(w->x1 + 2, w->y2 - 1, 25), "No.: 4 名前:Source       ");
}

TEST_F(TimeTableEditorTest, TheTableNeverGrowsBeyond128Rows) {
  std::vector<RowValues> rows;
  // Row i gets the time of i seconds, so a row can be recognised after it has moved. One place is
  // left free.
  for (int i = 0; i < kTimeTableEntries - 1; ++i) rows.push_back({1, Hms(0, i / 60, i % 60)});
  Put(0, rows);
  Open();
  Editor().MoveCursor(kTimeTableEntries - 1, tablefield::Hours);
  // Typed on the only empty row, this fills the last place with 23:00:00.
  Keys({T('2', "23")});
  EXPECT_EQ(data->TimeTableSize(0), kTimeTableEntries);
  Press(vk::End);
  // A full table has no empty row below it, so End stops on the last entry.
  EXPECT_EQ(Editor().CursorRow(), kTimeTableEntries - 1);
  // An insertion drops the last row.
  Editor().MoveCursor(0, tablefield::Hours);
  Press(vk::F9);
  EXPECT_EQ(data->TimeTableSize(0), kTimeTableEntries);
  // The insertion moved index 126 to 127: 126 seconds are 00:02:06. The 23:00:00 row that stood
  // there has dropped out.
  EXPECT_EQ(PackedCopy(Row(0, kTimeTableEntries - 1).Time), Hms(0, 2, 6));  // the former 127th
}

}  // namespace
}  // namespace qzt
