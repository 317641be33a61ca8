/*
 * Exercises the scene and chase pick lists by filling show data, opening a list over the main
 * window and sending it input, mostly through the event router. Results are read back from the
 * screen cells, the list's cursor and entry count, the show data and the SCN file. A list reports
 * in two parts: the window manager's closing code says which list closed, and the choice holds a
 * 0-based index, or -1 when nothing was picked. Answers for a dialog are queued before the key
 * that opens it, so their order in a test matters.
 */
#include "screens/lists/ReferenceLists.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../RunScreenFixture.h"
#include "screens/ScreenLinks.h"
#include "screens/lists/SceneUsage.h"
#include "showdata/DataSetFiles.h"
#include "ui/EventRouter.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

class ReferenceListsTest : public testing::Test, public RunScreenFixture {
 protected:
  ReferenceListsTest() : lists(context), router(windows, hooks) {}

  // Gives a slot a scene number and a name. The levels are set to 7, not 0, so that a deletion
  // which clears them can be told from one that only frees the number.
  void Scene(int slot, int number, const std::string& name = "") {
    SceneRecord& s = data->Scenes.Slots[slot];
    s.Number = static_cast<int16_t>(number);
    WriteSjisField(s.Name, kNameWidth, name);
    std::memset(s.Levels, 7, kChannels);
  }
  // Writes StepCount and that many steps, leaving later entries as they were. Chase and slot are
  // 0-based, so chase 6 is shown as 7.
  void ChaseSteps(int chase, std::initializer_list<int> slots) {
    ChaseRecord& c = data->Chases.Records[chase];
    c.StepCount = static_cast<uint8_t>(slots.size());
    int i = 0;
    for (int s : slots) c.Steps[i++] = static_cast<int16_t>(s);
  }
  // Makes a cue line that names one scene. The three 16-bit slot numbers start at byte 6 of Param;
  // the middle one is slot2 and -1 leaves the other two unused. cueNo counts tenths, so 155 is
  // shown as 15.5.
  void SceneCue(int program, int line, uint32_t cueNo, int slot2) {
    CueLine& l = data->Cues.Lines[program][line];
    l.Type = CueTypeScene;
    l.CueNo = cueNo;
    l.Param[0] = 'A';
    const int16_t slots[3] = {-1, static_cast<int16_t>(slot2), -1};
    std::memcpy(l.Param + 6, slots, sizeof slots);
  }
  // Goes through the router instead of calling the list, so a key also shows whether the right
  // window is receiving input.
  void Key(int key, ShiftState shift = shift::None) { router.KeyDown(key, shift); }
  void Keys(int key, int times) {
    for (int i = 0; i < times; ++i) Key(key);
  }
  // The window's inner text on a row, from the first inner column.
  std::string ListRow(ChWindow* w, int dy, int count) { return Text(w->x1 + 1, w->y1 + dy, count); }

  ReferenceLists lists;
  // Must stay declared before router, whose constructor takes it: members are built in declaration
  // order.
  RouterHooks hooks;
  EventRouter router;
};

// Slot order and number order differ on purpose: slots 40, 3, 900 and 902 hold numbers 30, 5, 12
// and 13, and the rows must run 5, 12, 13, 30. A used slot whose name starts with 0x01 gets the
// unedited text in its own colour in place of the name.
TEST_F(ReferenceListsTest, SceneListShowsUsedScenesByNumberAndReturnsTheChosenSlot) {
  Scene(40, 30, "Thirty");
  Scene(3, 5, "Five");
  Scene(900, 12);
  data->Scenes.Slots[901].Name[0] = 0x01;  // unedited, but the slot is free: not listed
  Scene(902, 13, "x");
  data->Scenes.Slots[902].Name[0] = 0x01;
  lists.OpenSceneList(&mainWindow);
  SceneList& list = lists.Scenes();
  ChWindow* w = list.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w->x1 + 1, w->y1, 12), "シーンの参照");
  EXPECT_EQ(ListRow(w, 1, 28), "  No.  名前                 ");
  EXPECT_EQ(ListRow(w, 2, 28), "    5 Five                  ");
  EXPECT_EQ(ListRow(w, 3, 28), "   12                       ");
  EXPECT_EQ(ListRow(w, 4, 28), "   13 < 未編集データ >      ");
  EXPECT_EQ(screen.Cell(w->x1 + 8, w->y1 + 4).fg, screen.ColorOf(color::HeaderR));
  EXPECT_EQ(ListRow(w, 5, 28), "   30 Thirty                ");
  EXPECT_EQ(screen.Cell(w->x1 + 2, w->y1 + 2).bg, screen.ColorOf(color::Cursor));
  EXPECT_EQ(screen.FuncKeyText(), kSceneListKeys);
  // The last inner row tells where the scene under the cursor is used; no cue or chase names this
  // one.
  EXPECT_EQ(ListRow(w, w->y2 - w->y1 - 1, 7), " 未使用");

  // Three steps down from number 5 reach number 30, and the choice is its slot, 40, not its number
  // or its row.
  Key(vk::Down);
  Key(vk::Down);
  Key(vk::Down);
  Key(vk::Return);
  EXPECT_FALSE(list.IsOpen());
  EXPECT_EQ(windows.Active(), &mainWindow);
  EXPECT_EQ(windows.ClosingCode(), kClosingSceneList);
  EXPECT_EQ(lists.SceneListChoice(), 40);

  lists.OpenSceneList(&mainWindow);
  Key(vk::Escape);
  // Return and Escape give the same closing code, so a caller has to look at the choice: -1 means
  // cancelled.
  EXPECT_EQ(windows.ClosingCode(), kClosingSceneList);
  EXPECT_EQ(lists.SceneListChoice(), -1);
}

TEST_F(ReferenceListsTest, EmptySceneListClosesWithoutAChoice) {
  for (int key : {vk::Return, vk::Escape}) {
    lists.OpenSceneList(&mainWindow);
    EXPECT_EQ(lists.Scenes().EntryCount(), 0);
    Key(vk::F5);  // nothing to delete
    EXPECT_TRUE(services.dialogs.Log().empty());
    Key(key);
    EXPECT_EQ(lists.SceneListChoice(), -1);
    EXPECT_FALSE(lists.Scenes().IsOpen());
  }
}

// A scene's usage is the first cue and the first chase that name its slot, either half being left
// out when there is none. Slot 0 is also in program 3 and chase 10, but program 2 and chase 7 come
// first.
TEST_F(ReferenceListsTest, UsageTexts) {
  Scene(0, 1);
  Scene(1, 2);
  Scene(2, 3);
  Scene(3, 4);
  SceneCue(0, 0, 10, 99);       // another slot
  SceneCue(1, 0, 100, 5);       // another slot
  SceneCue(1, 1, 155, 0);       // program 2, cue 15.5: slot 0
  SceneCue(2, 0, 20, 0);        // a later program is not reached
  ChaseSteps(6, {3, 0});        // chase 7 has slot 0 and slot 3
  ChaseSteps(9, {0});
  ChaseSteps(4, {7, 7});
  data->Chases.Records[4].Steps[2] = 2;  // beyond StepCount: not a use
  SceneCue(4, 0, 150, 1);       // program 5, cue 15.0: slot 1
  data->Cues.Lines[5][0].Type = CueTypeBlank;  // program 6 ends before its scene cue
  SceneCue(5, 2, 30, 2);
  data->Cues.Lines[5][1].Type = CueTypeEmpty;

  struct Case {
    int slot;
    const char* text;
  };
  // Cue numbers are in tenths: 155 gives "15.5", while 150 gives "15. " with a blank for the zero
  // tenth. Slot 2 appears only after the end of program 6 and past a chase's StepCount, so it
  // counts as unused.
  const Case cases[] = {
      {0, "ｷｭｰ[ 2:  15.5]/  ﾁｪｲｽ[  7]"},
      {1, "ｷｭｰ[ 5:  15. ]"},
      {2, "未使用"},
      {3, "ﾁｪｲｽ[  7]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(SceneUsageText(*data, FindSceneUsage(*data, c.slot)), c.text);
  }

  // The usage row has to follow the cursor. Scene numbers rise with the slots here, so one step
  // down goes from slot 0 to slot 1.
  lists.OpenSceneList(&mainWindow);
  ChWindow* w = lists.Scenes().Window();
  EXPECT_EQ(ListRow(w, w->y2 - w->y1 - 1, 27), " ｷｭｰ[ 2:  15.5]/  ﾁｪｲｽ[  7]");
  Key(vk::Down);
  EXPECT_EQ(ListRow(w, w->y2 - w->y1 - 1, 15), " ｷｭｰ[ 5:  15. ]");
}

TEST_F(ReferenceListsTest, DeletesOnlyUnusedScenesAndSavesTheFreedSlot) {
  Scene(10, 1, "one");
  Scene(11, 2, "two");
  Scene(12, 3, "three");
  ChaseSteps(0, {11});
  // The SCN file has to exist before the deletion, which otherwise ends with the save-failed
  // status.
  ASSERT_TRUE(SaveScenes(env.DataFolder, *data));
  lists.OpenSceneList(&mainWindow);
  SceneList& list = lists.Scenes();

  Key(vk::Down);  // scene 2, used by chase 1
  // A scene in use is refused with a status text before any question is asked, hence the empty
  // dialog log.
  Key(vk::F5);
  EXPECT_EQ(screen.StatusText(), kSceneInUse);
  EXPECT_TRUE(services.dialogs.Log().empty());
  EXPECT_EQ(list.EntryCount(), 3);

  Key(vk::End);  // scene 3
  services.dialogs.AnswerNo();
  Key(vk::F5);
  EXPECT_EQ(list.EntryCount(), 3);
  EXPECT_EQ(PackedCopy(data->Scenes.Slots[12].Number), 3);

  // Reset so that the count below covers this deletion alone.
  port.blackouts = 0;
  services.dialogs.AnswerYes();
  Key(vk::F5);
  // The refused question and the accepted one are both logged, so the second is at index 1.
  ASSERT_EQ(services.dialogs.Log().size(), 2u);
  EXPECT_EQ(services.dialogs.Log()[1].text, kAskDeleteScene);
  EXPECT_EQ(port.blackouts, 1);
  EXPECT_EQ(list.EntryCount(), 2);
  EXPECT_EQ(list.CursorEntry(), 1);  // beyond the new end: the last entry
  const SceneRecord& freed = data->Scenes.Slots[12];
  EXPECT_EQ(PackedCopy(freed.Number), -1);
  EXPECT_EQ(freed.Name[0], 0);
  EXPECT_EQ(freed.Levels[0], 0);

  // A slot's record lies at slot * sizeof(SceneRecord) from the start of the file. Slot 12 must be
  // freed there too, and its neighbour 11 must still hold number 2.
  const auto file = ReadWholeFile(DataFilePath(env.DataFolder, DataFile::Scn));
  ASSERT_TRUE(file && file->size() == kScnFileSize);
  SceneRecord saved;
  std::memcpy(&saved, file->data() + 12 * sizeof(SceneRecord), sizeof saved);
  EXPECT_EQ(PackedCopy(saved.Number), -1);
  EXPECT_EQ(saved.Levels[511], 0);
  std::memcpy(&saved, file->data() + 11 * sizeof(SceneRecord), sizeof saved);
  EXPECT_EQ(PackedCopy(saved.Number), 2);  // the other slots as they were
}

// Slot i holds number i + 1, so entry and slot agree before the deletion. From the last entry, 59,
// nineteen steps up lead to entry 40; once that is deleted, entry 40 must be slot 41.
TEST_F(ReferenceListsTest, DeletingOnTheLastPageKeepsTheCursorOnTheNextEntry) {
  for (int i = 0; i < 60; ++i) Scene(i, i + 1);
  ASSERT_TRUE(SaveScenes(env.DataFolder, *data));
  lists.OpenSceneList(&mainWindow);
  Key(vk::End);
  Keys(vk::Up, 19);
  const int entry = lists.Scenes().CursorEntry();
  services.dialogs.AnswerYes();
  Key(vk::F5);
  EXPECT_EQ(lists.Scenes().CursorEntry(), entry);
  EXPECT_EQ(lists.Scenes().SlotAt(entry), entry + 1);  // the scene after the deleted one
}

// A failed save does not bring the scene back: it is gone from the list, and the status text tells
// the operator that the file was not written.
TEST_F(ReferenceListsTest, DeletionThatCannotBeSavedSaysSo) {
  Scene(10, 1);
  lists.OpenSceneList(&mainWindow);  // no SCN file in the folder
  services.dialogs.AnswerYes();
  Key(vk::F5);
  EXPECT_EQ(screen.StatusText(), kSceneSaveFailed);
  EXPECT_EQ(lists.Scenes().EntryCount(), 0);
}

TEST_F(ReferenceListsTest, SceneListDigitsFindANumber) {
  for (int i = 0; i < 60; ++i) Scene(i, 100 + i);
  lists.OpenSceneList(&mainWindow);
  SceneList& list = lists.Scenes();
  // The digit key opens the input line with that digit already in it, so the reply must be queued
  // first. Numbers run from 100 to 159, which puts 150 at entry 50.
  services.dialogs.TypeLine("150");
  Key('1');
  EXPECT_EQ(services.dialogs.Log().back().request.text, "1");
  EXPECT_EQ(services.dialogs.Log().back().request.maxLength, 4);
  EXPECT_EQ(list.CursorEntry(), 50);
  EXPECT_EQ(list.SlotAt(list.CursorEntry()), 50);
  services.dialogs.TypeLine("99");
  Key('9');
  EXPECT_EQ(screen.StatusText(), kSceneNotFound);
  EXPECT_EQ(list.CursorEntry(), 50);
}

// Unlike the scene list, this one also shows chases without a name or steps, so row and index go
// together.
TEST_F(ReferenceListsTest, ChaseListRowsDigitsAndChoice) {
  WriteSjisField(data->Chases.Records[1].Name, kNameWidth, "Wave");
  ChaseSteps(1, {1, 2, 3});
  lists.OpenChaseList(&mainWindow);
  ChaseList& list = lists.Chases();
  ChWindow* w = list.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w->x1 + 1, w->y1, 14), "チェイスの参照");
  EXPECT_EQ(ListRow(w, 1, 31), "  No.  名前               ｽﾃｯﾌﾟ");
  EXPECT_EQ(ListRow(w, 2, 31), "    1                          ");
  EXPECT_EQ(ListRow(w, 3, 31), "    2 Wave                   3 ");
  EXPECT_EQ(screen.FuncKeyText(), "");

  struct Case {
    const char* typed;
    int cursor;
    const char* status;
  };
  // The cases run in order and build on each other: 150 moves to index 149, the refused 0 and 201
  // leave the cursor there, and 7 moves it to index 6, which Return then picks.
  const Case cases[] = {{"150", 149, ""}, {"0", 149, kBadChaseNumber},
                        {"201", 149, kBadChaseNumber}, {"7", 6, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared each time, so that an error from the case before cannot pass for this one's.
    screen.ShowStatus("");
    services.dialogs.TypeLine(c.typed);
    Key(c.typed[0]);
    EXPECT_EQ(list.CursorChase(), c.cursor);
    EXPECT_EQ(screen.StatusText(), c.status);
  }
  Key(vk::Return);
  EXPECT_EQ(windows.ClosingCode(), kClosingChaseList);
  EXPECT_EQ(lists.ChaseListChoice(), 6);
  lists.OpenChaseList(&mainWindow);
  Key(vk::Escape);
  EXPECT_EQ(lists.ChaseListChoice(), -1);
}

TEST_F(ReferenceListsTest, ClicksMoveTheCursorAndStopAtTheLastEntry) {
  Scene(0, 1);
  Scene(1, 2);
  lists.OpenSceneList(&mainWindow);
  ChWindow* w = lists.Scenes().Window();
  // The router takes pixels: a cell is half the font size wide and the font size plus 4 high.
  // Entries start at window row 2, so row 6 would be entry 4; with two entries the cursor stops at
  // index 1.
  router.MouseDown((w->x1 + 3) * screen.FontSize() / 2,
                   (w->y1 + 6) * (screen.FontSize() + 4) + 1, MouseButton::Left, shift::None);
  EXPECT_EQ(lists.Scenes().CursorEntry(), 1);
  Key(vk::Escape);

  lists.OpenChaseList(&mainWindow);
  w = lists.Chases().Window();
  // Mouse on the list itself takes cells, not pixels. Row 5 less the two rows above the entries is
  // index 3.
  lists.Chases().Mouse(w->x1 + 3, w->y1 + 5, MouseButton::Left, shift::None);
  EXPECT_EQ(lists.Chases().CursorChase(), 3);
  lists.Chases().Mouse(w->x1 + 3, w->y1 + 1, MouseButton::Left, shift::None);  // the heads
  EXPECT_EQ(lists.Chases().CursorChase(), 3);
}

}  // namespace
}  // namespace qzt
