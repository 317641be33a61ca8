/*
 * Drives the one grid screen that edits three output tables: the patch, the channel attributes and
 * the limits. A test opens a table, moves the cursor, presses keys with typed replies queued
 * beforehand, then compares the show data, the cell text, the saved file or a composed engine
 * frame. A table has to be closed before the next one can open, and closing is also what writes
 * its file. Indexes are 0-based in the code and count from 1 on the screen.
 */
#include "screens/settings/OutputSettingsScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Composition.h"
#include "screens/RunScreenFixture.h"
#include "screens/settings/OutputTableEdits.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// A key, or a digit key followed by the line the operator types.
struct Step {
  int key;
  // With null no reply is queued, and a digit key's input line then counts as cancelled.
  const char* typed = nullptr;
  int channel = -1;  // where the cursor goes first (0-based); -1: where it is
};

class OutputSettingsScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  OutputSettingsScreenTest() : grid(context) {}

  // Leaves the table open, so close it before another Run: Open returns false while one is
  // showing. The ASSERT ends only this helper, not the test that called it.
  void Run(OutputTable table, const std::vector<Step>& steps) {
    ASSERT_TRUE(grid.Open(&mainWindow, table));
    for (const Step& s : steps) {
      if (s.channel >= 0) grid.MoveCursor(s.channel);
      if (s.typed) services.dialogs.TypeLine(s.typed);
      Press(s.key);
    }
  }
  // One frame composed after the edits.
  std::vector<uint8_t> Frame() {
    // The clock is moved on by hand so that the engine sees time pass between frames. With an
    // engine thread running, this would use the same clock from two threads.
    engineClock.monotonicMs += 20;
    std::vector<uint8_t> out(kChannels);
    engine.EngineFrame(out.data());
    return out;
  }
  // The cell text of a channel on the first page.
  std::string CellText(int channel) {
    // Channels fill the rows from left to right: with 20 to a row, index 25 is column 5 of the
    // second row.
    const int perRow = grid.ChannelsPerRow();
    return Text(gridlayout::CellsX + (channel % perRow) * gridlayout::GridCellWidth,
                gridlayout::FirstRow + channel / perRow, gridlayout::GridCellWidth);
  }

  OutputSettingsScreen grid;
};

// Stored is the patch that gets saved, Effective the one that plays. A check changes only
// Effective, so switching it off can bring back the stored entry.
TEST_F(OutputSettingsScreenTest, PatchKeysWriteStoredAndEffectiveEntries) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int16_t stored, effective;
    const char* cell;
  };
  // Typed numbers count from 1, so 300 is stored as 299. Zero, 513 and a cancelled line leave
  // index 4 as it was, shown as 5.
  const Case cases[] = {
      {"check on", {{vk::F1}}, 4, PatchCheckOn, " CHK "},
      {"check on, off", {{vk::F1}, {vk::F2}}, 4, 4, "   5 "},
      {"always on", {{vk::F3}}, PatchAlwaysOn, PatchAlwaysOn, " FUL "},
      {"clear", {{vk::F4}}, -1, -1, " --- "},
      {"delete", {{vk::Delete}}, -1, -1, " --- "},
      {"typed", {{vk::Key0 + 3, "300"}}, 299, 299, " 300 "},
      {"typed out of range", {{vk::Key0 + 5, "513"}}, 4, 4, "   5 "},
      {"typed zero", {{vk::Key0, "0"}}, 4, 4, "   5 "},
      {"cancelled", {{vk::Key0 + 1, nullptr}}, 4, 4, "   5 "},
  };
  for (const Case& c : cases) {
    // Puts entry n back to n, so that no case starts from the result of the one before.
    ThroughPatch(data->Patch);
    std::vector<Step> steps = c.steps;
    // Only the first step needs a channel, since later ones stay where the cursor is. The steps
    // are copied because the cases are const.
    steps.front().channel = 4;
    Run(OutputTable::Patch, steps);
    EXPECT_EQ(data->Patch.Stored[4], c.stored) << c.what;
    EXPECT_EQ(data->Patch.Effective[4], c.effective) << c.what;
    EXPECT_EQ(CellText(4), c.cell) << c.what;
    EXPECT_EQ(data->Patch.Effective[5], 5) << c.what;  // the neighbour is untouched
    Press(vk::Escape);
  }
}

TEST_F(OutputSettingsScreenTest, PatchCloseSavesTheStoredPatchNotTheCheck) {
  Run(OutputTable::Patch, {{vk::F3, nullptr, 0}, {vk::F1, nullptr, 1}, {vk::Key0 + 9, "9", 2}});
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  // Reading into a fresh ShowData shows what is in the file, not what is still in memory.
  ShowData loaded;
  ASSERT_TRUE(LoadPatch(folder.path(), loaded));
  EXPECT_EQ(loaded.Patch.Stored[0], PatchAlwaysOn);
  EXPECT_EQ(loaded.Patch.Stored[1], 1);  // the check is not saved
  EXPECT_EQ(loaded.Patch.Stored[2], 8);
  EXPECT_EQ(data->Patch.Effective[1], PatchCheckOn);  // and stays on while the program runs
}

TEST_F(OutputSettingsScreenTest, ThroughAndClearAllAskFirst) {
  // Entry 0 is made to differ from a through patch; otherwise a No that was ignored would go
  // unnoticed.
  ClearPatch(data->Patch, 0);
  services.dialogs.AnswerNo();
  Run(OutputTable::Patch, {{vk::F5}});
  EXPECT_EQ(data->Patch.Stored[0], -1);
  services.dialogs.AnswerYes();
  Press(vk::F5);
  for (int i : {0, 1, 511}) EXPECT_EQ(data->Patch.Effective[i], i);
  services.dialogs.AnswerNo();
  Press(vk::F7);
  EXPECT_EQ(data->Patch.Stored[7], 7);
  services.dialogs.AnswerYes();
  Press(vk::F7);
  for (int i : {0, 1, 511}) EXPECT_EQ(data->Patch.Stored[i], -1);
  // Each question is asked twice, first answered No and then Yes, so the log holds the through
  // patch at 0 and 1 and the clearing at 2 and 3.
  EXPECT_EQ(services.dialogs.Log()[0].text, "1対１のスルーパッチをしてもいいですか?");
  EXPECT_EQ(services.dialogs.Log()[2].text, "全てのパッチを解除してもいいですか?");
}

// Channels are 0-based in the steps; the comments count from 1 as the screen does.
TEST_F(OutputSettingsScreenTest, SixteenBitPairsAreAlwaysHighThenLowAndBreakCleanly) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<uint8_t> attr;  // channels 8..13 afterwards
  };
  // Index 9 is the second value listed. After a pair on 9, a pair on 10 takes over the old low
  // byte: 9 falls back to 0, 10 becomes 2 and 11 becomes 4. A cut on 10 gives 0 for 9 and 1 for
  // 10.
  const Case cases[] = {
      {"pair on 10", {{vk::F3, nullptr, 9}}, {0, 2, 4, 0, 0, 0}},
      {"pair on 10, then on 11", {{vk::F3, nullptr, 9}, {vk::F3, nullptr, 10}}, {0, 0, 2, 4, 0, 0}},
      {"pair on 10, then on 9", {{vk::F3, nullptr, 9}, {vk::F3, nullptr, 8}}, {2, 4, 0, 0, 0, 0}},
      {"cut on the low byte", {{vk::F3, nullptr, 9}, {vk::F2, nullptr, 10}}, {0, 0, 1, 0, 0, 0}},
      {"crossfade on the high byte", {{vk::F3, nullptr, 9}, {vk::F1, nullptr, 9}}, {0, 0, 0, 0, 0, 0}},
      {"cut on the high byte", {{vk::F3, nullptr, 9}, {vk::F2, nullptr, 9}}, {0, 1, 0, 0, 0, 0}},
      {"two pairs side by side", {{vk::F3, nullptr, 9}, {vk::F3, nullptr, 11}}, {0, 2, 4, 2, 4, 0}},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(data->Attributes.Attr), std::end(data->Attributes.Attr), uint8_t{0});
    Run(OutputTable::Attributes, c.steps);
    // The end pointer is exclusive, so this takes the six entries 8 to 13.
    EXPECT_EQ(std::vector<uint8_t>(data->Attributes.Attr + 8, data->Attributes.Attr + 14), c.attr)
        << c.what;
    Press(vk::Escape);
  }
  // Channel 512 has no partner: refused. Channel 511 pairs with 512.
  std::fill(std::begin(data->Attributes.Attr), std::end(data->Attributes.Attr), uint8_t{0});
  Run(OutputTable::Attributes, {{vk::F3, nullptr, 511}});
  EXPECT_EQ(data->Attributes.Attr[511], 0);
  Press(vk::F3);
  grid.MoveCursor(510);
  Press(vk::F3);
  EXPECT_EQ(data->Attributes.Attr[510], 2);
  EXPECT_EQ(data->Attributes.Attr[511], 4);
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  // The attribute file is the table itself, one byte per channel with nothing before or after it.
  EXPECT_EQ(ReadWholeFile(DataFilePath(folder.path(), DataFile::Atr)),
            std::string(reinterpret_cast<const char*>(data->Attributes.Attr), kChannels));
}

TEST_F(OutputSettingsScreenTest, AttributeCellsShowTheirCodes) {
  data->Attributes.Attr[1] = AttrCut;
  // Sets two entries, the high byte at index 2 and the low byte at index 3, which gives the WH and
  // WL cells.
  SetChannel16Bit(data->Attributes.Attr, 2);
  ASSERT_TRUE(grid.Open(&mainWindow, OutputTable::Attributes));
  EXPECT_EQ(Text(gridlayout::CellsX, gridlayout::FirstRow, 4 * gridlayout::GridCellWidth),
            " XF   CC   WH   WL  ");
  // The second row starting at channel 21 means 20 channels to a row, so the last column head
  // checked below is 19.
  EXPECT_EQ(Text(gridlayout::LabelX, gridlayout::FirstRow + 1, gridlayout::LabelWidth),
            "ｺﾝﾄﾛｰﾙ ch.: 21");
  // Over the cells: blank, "+1", then the offsets as "%3d ".
  EXPECT_EQ(Text(gridlayout::CellsX, gridlayout::HeaderRow, 4 * gridlayout::GridCellWidth),
            "       +1   2    3  ");
  const int last = grid.ChannelsPerRow() - 1;
  EXPECT_EQ(Text(gridlayout::CellsX + last * gridlayout::GridCellWidth, gridlayout::HeaderRow, 4),
            StrPrintf("%3d ", last));
  EXPECT_EQ(screen.FuncKeyText(), "クロス|カット|16bit|$$$$$$$ヘルプ|メﾆｭｰ");
}

// The function keys set a share of 255 that falls by 10 % from key to key, halves rounded up: F1
// is 100 %, F2 is 229.5 and so 230, F5 is 60 % or 153, F10 is 25.5 and so 26. A limit of 0 is
// shown as dots.
TEST_F(OutputSettingsScreenTest, LimitsFromKeysAndTypedValues) {
  struct Case {
    Step step;
    uint8_t limit;
    const char* cell;
  };
  const Case cases[] = {
      {{vk::F1}, 255, " 255 "}, {{vk::F2}, 230, " 230 "}, {{vk::F5}, 153, " 153 "},
      {{vk::F10}, 26, "  26 "}, {{vk::Key0, "0"}, 0, " ... "}, {{vk::Key0 + 1, "128"}, 128, " 128 "},
      {{vk::Key0 + 2, "256"}, 77, "  77 "},  // out of range: the value before stays
  };
  Run(OutputTable::Limits, {});
  for (const Case& c : cases) {
    // No accepted case gives 77, so finding it afterwards means that the key changed nothing. It
    // is written past the screen, which is why the grid has to be drawn again.
    data->Attributes.Limit[3] = 77;
    grid.MoveCursor(3);  // draws the grid again
    if (c.step.typed) services.dialogs.TypeLine(c.step.typed);
    Press(c.step.key);
    EXPECT_EQ(data->Attributes.Limit[3], c.limit) << c.cell;
    EXPECT_EQ(CellText(3), c.cell);
  }
  EXPECT_EQ(data->Attributes.Limit[2], 255);
  EXPECT_EQ(Text(gridlayout::LabelX, gridlayout::FirstRow, 12), "出力 ch.:  1");

  services.dialogs.AnswerNo();
  Press(vk::F11);
  EXPECT_EQ(data->Attributes.Limit[3], 77);
  // A patch entry that is not the through value, to show whether the reset reaches beyond the
  // limits.
  data->Patch.Stored[0] = data->Patch.Effective[0] = 9;
  services.dialogs.AnswerYes();
  Press(vk::F11);
  EXPECT_EQ(data->Attributes.Limit[3], 255);
  EXPECT_EQ(data->Patch.Stored[0], 9);  // the question names only the limits
  // Escape saves as well; it does not discard the edits.
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_EQ(ReadWholeFile(DataFilePath(folder.path(), DataFile::Lmt)), std::string(kChannels, '\xFF'));
}

// One screen object serves the three tables, so a second Open must fail and leave the patch on
// view, with its own title and help page.
TEST_F(OutputSettingsScreenTest, OnlyOneOfTheThreeIsOpenAtATime) {
  ASSERT_TRUE(grid.Open(&mainWindow, OutputTable::Patch));
  EXPECT_FALSE(grid.Open(&mainWindow, OutputTable::Limits));
  EXPECT_EQ(Text(1, 0, 13), " パッチの設定");
  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, (std::vector<int>{kPatchHelp}));
}

// Edits made while the engine composes on its own thread; the frame after an edit plays it.
TEST_F(OutputSettingsScreenTest, EditsReachTheNextFrameWhileTheEngineRuns) {
  ThroughPatch(data->Patch);
  // Without steps this only opens the table.
  Run(OutputTable::Patch, {});
  // Atomic because this thread writes it while the engine thread reads it.
  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    std::vector<uint8_t> out(kChannels);
    while (!stop.load()) {
      engineClock.monotonicMs += 20;  // only this thread uses the clock meanwhile
      engine.EngineFrame(out.data());
    }
  });
  // i and i % 16 are both even or both odd, so odd indexes only get the check switched on and even
  // ones only get it switched off. At 0, 50, 100 and 150 the whole patch is also rewritten.
  for (int i = 0; i < 200; ++i) {
    grid.MoveCursor(i % 16);
    Press(i % 2 ? vk::F1 : vk::F2);
    if (i % 50 == 0) {
      services.dialogs.AnswerYes();
      Press(vk::F5);
    }
  }
  stop = true;
  // Join before calling Frame, which moves the clock and composes on this thread.
  engineThread.join();
  grid.MoveCursor(5);
  Press(vk::F3);
  // The patch must be closed before Run can open the limits.
  Press(vk::F12);
  Run(OutputTable::Limits, {{vk::F10, nullptr, 5}});
  std::vector<uint8_t> out = Frame();
  EXPECT_EQ(out[5], 26);  // always on, limited to 10 %
  // An even index, so no check was ever put on it, and its channel has no level to play.
  EXPECT_EQ(out[6], 0);
}

}  // namespace
}  // namespace qzt
