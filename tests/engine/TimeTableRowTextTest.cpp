/*
 * Checks the text line of a time table row, first the time column alone, then the whole row. The
 * lines are compared exactly, blanks included, so column positions are fixed here too. Cue columns
 * are looked up through the row's line numbers, which is why the fixture fills a few cue lines.
 */
#include "engine/TimeTableRowText.h"

#include <gtest/gtest.h>

#include <memory>

namespace qzt {
namespace {

// Program -1 means no program. Clearing the entry also clears its contacts, which then show as __.
TimeTableEntry Entry(int16_t kind, int32_t time) {
  TimeTableEntry e{};
  e.Kind = kind;
  e.Time = time;
  e.Program = -1;
  e.ClockSource = 1;
  return e;
}

TEST(TimeTableRowTextTest, TimeColumn) {
  struct Case {
    int16_t kind;
    int32_t time;
    const char* text;
  };
  // Times are in hundredths of a second, and the odd 42 is dropped. For sun rows the time is a
  // signed offset, 6000 to the minute: -90000 shows as - 15.
  const Case cases[] = {
      {1, (18 * 3600 + 30 * 60 + 5) * 100 + 42, "18:30:05"},
      {1, 0, "00:00:00"},
      {kEntryStartUp, 0, "ｽﾀｰﾄｱｯﾌﾟ"},
      {kEntryNoTime, 0, "XX:XX:XX"},
      {kEntrySunrise, 0, "日出+  0"},
      {kEntrySunrise, 5 * 6000, "日出+  5"},
      {kEntrySunrise, 120 * 6000, "日出+120"},
      {kEntrySunset, -15 * 6000, "日没- 15"},
      {kEntrySunset, -6000, "日没-  1"},
      {kEntrySunset, -5999, "日没+  0"},  // less than a minute shows as +0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeTableTimeText(Entry(c.kind, c.time)), c.text);
  }
}

class TimeTableRowTextWithCues : public testing::Test {
 protected:
  TimeTableRowTextWithCues() : data_(std::make_unique<ShowData>()) {
    // Cue numbers are stored in tenths: 10 shows as "1." and 125 as "12.5".
    CueLine* lines = data_->Cues.Lines[1];
    lines[0].Type = CueTypeScene;
    lines[0].CueNo = 10;
    lines[1].Type = CueTypeScene;
    lines[1].CueNo = 125;
  }
  std::unique_ptr<ShowData> data_;
};

TEST_F(TimeTableRowTextWithCues, RowWithAndWithoutProgram) {
  TimeTableEntry e = Entry(1, 8 * 3600 * 100);
  // The contact codes show as 1 ON, 2 OF and 4 PL.
  e.Contacts[0] = 1;
  e.Contacts[1] = 2;
  e.Contacts[2] = 4;
  EXPECT_EQ(TimeTableRowText(e, *data_),
            "08:00:00   _ ______ ______ ______ ______  ON OF PL __ __ __ __ __ ");

  // Programs count from 0 but are shown from 1, so this one appears as 2.
  e.Program = 1;
  e.ClockSource = 1;
  e.RunMode = 1;
  e.TopLine = 0;
  e.EndLine = 1;
  EXPECT_EQ(TimeTableRowText(e, *data_),
            "08:00:00   2 内ｸﾛｯｸ 繰返し    1.    12.5  ON OF PL __ __ __ __ __ ");

  e.ClockSource = 3;
  e.RunMode = 0;
  e.EndLine = 2;  // past the program's last cue
  EXPECT_EQ(TimeTableRowText(e, *data_),
            "08:00:00   2 ﾄﾘｶﾞｰ  一回      1.  ----.   ON OF PL __ __ __ __ __ ");

  e.ClockSource = 2;
  e.RunMode = 4;
  e.Program = 5;
  // Neither TopLine 0 nor EndLine 2 finds a cue now, so both columns turn to dashes.
  data_->Cues.Lines[5][0].Type = CueTypeEmpty;  // a program without cues
  EXPECT_EQ(TimeTableRowText(e, *data_),
            "08:00:00   6 時ｺｰﾄﾞ GE繰返 ----.  ----.   ON OF PL __ __ __ __ __ ");
}

TEST_F(TimeTableRowTextWithCues, EmptyRow) {
  const std::string text = TimeTableRowText(Entry(kEntryEnd, 0), *data_);
  EXPECT_EQ(text, ".. .. .." + std::string(55, ' '));
}

}  // namespace
}  // namespace qzt
