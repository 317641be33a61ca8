#include "screens/EventResponseScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "RunScreenFixture.h"
#include "screens/RunScreen.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

class EventResponseScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  EventResponseScreenTest() {
    MakeProgram(0, {10, 20, 35, 40});
    MakeProgram(1, {10, 20});
    screens.OpenEventResponseScreen(&mainWindow);
  }

  EventResponseScreen& Screen() { return screens.Response(); }
  EventEntry& Entry(int i) { return data->Events.Entries[i]; }
  // The cursor's row on the page: where the cursor colour is.
  int CursorPageRow() {
    for (int r = evtlayout::FirstRow; r < evtlayout::FirstRow + evtlayout::PageRows; ++r)
      for (int c = evtlayout::RowX; c < evtlayout::RowX + 70; ++c)
        if (screen.Cell(c, r).bg == screen.ColorOf(color::Cursor)) return r - evtlayout::FirstRow;
    return -1;
  }
  // The text of the cursor's row, from the label on.
  std::string CursorRowText(int count = 80) {
    return Text(evtlayout::LabelX, evtlayout::FirstRow + CursorPageRow(), count);
  }
  // The entry as the EVT file holds it.
  EventEntry SavedEntry(int i) {
    EventEntry e{};
    auto bytes = ReadWholeFile(DataFilePath(folder.path(), DataFile::Evt));
    if (bytes && bytes->size() == kEvtFileSize)
      std::memcpy(&e, bytes->data() + i * sizeof(EventEntry), sizeof e);
    else
      e.Program = 12345;  // no file
    return e;
  }
  void At(int entry, int column) { Screen().MoveCursor(entry, column); }
};

TEST_F(EventResponseScreenTest, RowsHeadingsAndKeyBar) {
  EXPECT_EQ(Text(1, 0, 25), " 外部要因に対する動作設定");
  EXPECT_EQ(Text(evtlayout::LabelX, evtlayout::HeadingRow1, 5), " 要因");
  EXPECT_EQ(Text(evtlayout::LabelX, evtlayout::FirstRow, 7), "TC_In: ");
  EXPECT_EQ(Text(evtlayout::LabelX, evtlayout::FirstRow + 1, 7), "TC_Of: ");
  EXPECT_EQ(Text(evtlayout::LabelX, evtlayout::FirstRow + 2, 7), "    1: ");
  // A new table: no programs, no contacts, inputs accepted with the timer off.
  EXPECT_EQ(Text(evtlayout::RowX, evtlayout::FirstRow + 2, 59),
            " _ ______ ______ ______ ______  __ __ __ __ __ __ __ __ 禁 ");
  EXPECT_EQ(screen.FuncKeyText(), "次送り|時修正|$$$$$$$$ヘルプ|メﾆｭｰ");
  Press(vk::Right);
  EXPECT_EQ(screen.FuncKeyText(), "内ｸﾛｯｸ|時ｺｰﾄﾞ|$$$$$$$$ヘルプ|メﾆｭｰ");
  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kEventResponseHelp});
}

TEST_F(EventResponseScreenTest, InputsNineAndUpAreDimmedWithEightInputs) {
  const int row9 = evtlayout::FirstRow + 10;  // entry 10 = input 9
  EXPECT_EQ(Text(evtlayout::LabelX, row9, 7), "    9: ");
  EXPECT_EQ(screen.Cell(evtlayout::RowX + 1, row9).fg, screen.ColorOf(color::WinNgFg));
  EXPECT_EQ(screen.Cell(evtlayout::RowX + 1, row9 - 1).fg, screen.ColorOf(color::WinFg));
  env.Env.ExtInputs = 1;
  Press(0);  // redrawn
  EXPECT_EQ(screen.Cell(evtlayout::RowX + 1, row9).fg, screen.ColorOf(color::WinFg));
}

TEST_F(EventResponseScreenTest, SpecialProgramsOnlyOnInputRowsAndSavedAtOnce) {
  At(0, EventColProgram);
  Press(vk::F1);
  EXPECT_EQ(PackedCopy(Entry(0).Program), -1);
  EXPECT_EQ(PackedCopy(SavedEntry(0).Program), 12345);  // nothing changed, nothing written

  At(2, EventColProgram);
  Press(vk::F1);
  EXPECT_EQ(PackedCopy(Entry(2).Program), EventNextCue);
  EXPECT_EQ(PackedCopy(SavedEntry(2).Program), EventNextCue);
  EXPECT_EQ(CursorRowText(35).substr(7), "【外部トリガー次送りに使用】");
  At(3, EventColProgram);
  Press(vk::F2);
  EXPECT_EQ(PackedCopy(Entry(3).Program), EventTimeCorrection);

  // Contact actions are refused for both.
  At(3, EventColContact1);
  Press(vk::F1);
  EXPECT_EQ(Entry(3).Contacts[0], 0);
}

// Closed by F12 or by the program ending over it.
TEST_F(EventResponseScreenTest, AFailedSaveIsShownAndTriedAgainOnClosing) {
  const std::string dataFolder = env.DataFolder;
  struct Case {
    const char* how;
    int entry;
    std::function<void()> close;
  };
  const Case cases[] = {{"F12", 2, [&] { Press(vk::F12); }},
                        {"program end", 3, [&] { windows.EndProgram(); }}};
  for (const Case& c : cases) {
    if (!Screen().IsOpen()) screens.OpenEventResponseScreen(&mainWindow);
    env.DataFolder = folder.path() + "missing/";
    At(c.entry, EventColAccept);
    Press(vk::F2);
    EXPECT_EQ(screen.StatusText(), kSaveFailedMessage) << c.how;
    env.DataFolder = dataFolder;
    EXPECT_NE(PackedCopy(SavedEntry(c.entry).Accept), 3) << c.how;
    c.close();
    EXPECT_FALSE(Screen().IsOpen()) << c.how;
    EXPECT_EQ(PackedCopy(SavedEntry(c.entry).Accept), 3) << c.how;
  }
}

TEST_F(EventResponseScreenTest, ProgramDigitSetsTheWholeRun) {
  At(0, EventColProgram);
  services.dialogs.TypeLine("1");
  Press('1');
  EXPECT_EQ(PackedCopy(Entry(0).Program), 0);
  EXPECT_EQ(PackedCopy(Entry(0).ClockSource), ClockTimecode);
  EXPECT_EQ(PackedCopy(Entry(0).RunMode), RunTcRead);
  EXPECT_EQ(PackedCopy(Entry(0).TopLine), 0);
  EXPECT_EQ(PackedCopy(Entry(0).EndLine), 3);
  EXPECT_EQ(PackedCopy(Entry(0).Accept), 3);

  At(4, EventColProgram);
  services.dialogs.TypeLine("2");
  Press('2');
  EXPECT_EQ(PackedCopy(Entry(4).Program), 1);
  EXPECT_EQ(PackedCopy(Entry(4).ClockSource), ClockInternal);
  EXPECT_EQ(PackedCopy(Entry(4).RunMode), RunOnce);
  EXPECT_EQ(PackedCopy(Entry(4).EndLine), 1);
  EXPECT_EQ(CursorRowText(66).substr(7), " 2 内ｸﾛｯｸ 一回      1.     2.   __ __ __ __ __ __ __ __ 許 ");
  EXPECT_EQ(PackedCopy(SavedEntry(4).Program), 1);

  services.dialogs.TypeLine("9");
  Press('9');  // out of range: refused by the line input
  EXPECT_EQ(PackedCopy(Entry(4).Program), 1);
}

TEST_F(EventResponseScreenTest, TopAndEndMustNameACueInsideTheRun) {
  At(2, EventColProgram);
  services.dialogs.TypeLine("1");
  Press('1');  // cues 1, 2, 3.5, 4: top 0, end 3
  struct Case {
    int column;
    const char* typed;
    bool accepted;
    int top, end;
  };
  const Case cases[] = {
      {EventColTop, "3.5", true, 2, 3},
      {EventColEnd, "2", false, 2, 3},    // before the top
      {EventColEnd, "3", false, 2, 3},    // no cue 3.0
      {EventColEnd, "3.5", true, 2, 2},
      {EventColTop, "4", false, 2, 2},    // after the end
      {EventColTop, "1", true, 0, 2},
      {EventColTop, "-1", false, 0, 2},  // the line input lets -1 through
      {EventColEnd, "-1", false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    screen.ShowStatus("");
    At(2, c.column);
    services.dialogs.TypeLine(c.typed);
    Press(c.typed[0] == '-' ? c.typed[1] : c.typed[0]);  // a digit opens the input
    EXPECT_EQ(screen.StatusText(), c.accepted ? "" : kBadCueNoMessage);
    EXPECT_EQ(PackedCopy(Entry(2).TopLine), c.top);
    EXPECT_EQ(PackedCopy(Entry(2).EndLine), c.end);
  }
  At(2, EventColEnd);
  Press(vk::F1);  // the last cue
  EXPECT_EQ(PackedCopy(Entry(2).EndLine), 3);
}

TEST_F(EventResponseScreenTest, ClockModeContactsAndAcceptance) {
  At(2, EventColProgram);
  services.dialogs.TypeLine("1");
  Press('1');
  At(2, EventColMode);
  Press(vk::F3);  // a time code mode on the internal clock: refused
  EXPECT_EQ(PackedCopy(Entry(2).RunMode), RunOnce);
  Press(vk::F2);
  EXPECT_EQ(PackedCopy(Entry(2).RunMode), RunRepeat);
  At(2, EventColClock);
  Press(vk::F2);
  EXPECT_EQ(PackedCopy(Entry(2).ClockSource), ClockTimecode);
  EXPECT_EQ(PackedCopy(Entry(2).RunMode), RunTcRead);
  At(2, EventColMode);
  Press(vk::F5);
  EXPECT_EQ(PackedCopy(Entry(2).RunMode), RunGenRepeat);

  At(2, EventColContact1 + 2);
  Press(vk::F3);
  EXPECT_EQ(Entry(2).Contacts[2], 4);
  At(2, EventColAccept);
  Press(vk::F1);
  EXPECT_EQ(PackedCopy(Entry(2).Accept), 1);
  EXPECT_EQ(CursorRowText(66).substr(7), " 1 時ｺｰﾄﾞ GE繰返    1.     4.   __ __ PL __ __ __ __ __ 禁 ");

  At(1, EventColAccept);  // acceptance belongs to input rows
  Press(vk::F2);
  EXPECT_EQ(PackedCopy(Entry(1).Accept), 4);
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  EXPECT_EQ(windows.Active(), &mainWindow);
}

}  // namespace
}  // namespace qzt
