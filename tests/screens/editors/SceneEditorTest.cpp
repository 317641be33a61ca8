// Keys of the scene editor, from the key to the record in the SCN file.
#include "screens/editors/SceneEditor.h"

#include <gtest/gtest.h>

#include "SceneEditorFixture.h"

namespace qzt {
namespace {

class SceneEditorTest : public ::testing::Test, public SceneEditorFixture {};

TEST_F(SceneEditorTest, TypedKeysMakeASceneWhoseRecordIsWrittenOnClose) {
  Open();
  EXPECT_EQ(Text(6, 1, 3), "___");
  services.dialogs.TypeLine("12");  // F1: scene number
  Press(vk::F1);
  const int slot = editor.Slot();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Text(6, 1, 4), "  12");

  services.dialogs.TypeLine("前明かり");
  Press(vk::F2);
  services.dialogs.TypeLine("50");
  Press('5');  // channel 1: 50 %
  Press('F');  // channel 2: full
  Press('H');  // channel 3: half
  Press(vk::Right);
  services.dialogs.TypeLine("7");
  Press('7');  // channel 5: 7 %
  Press(vk::Back);  // channel 6 cleared, back to 5
  EXPECT_EQ(editor.CursorChannel(), 5);
  Press('U');  // 7 % -> 8 %, cursor stays
  EXPECT_EQ(editor.CursorChannel(), 5);
  EXPECT_EQ(Text(40, 1, 13), "出力 ch.:   5");

  // The file keeps its old record until the scene is left.
  EXPECT_EQ(PackedCopy(FileRecord(slot).Number), -1);
  Press(vk::F12);
  EXPECT_FALSE(editor.IsOpen());
  const SceneRecord record = FileRecord(slot);
  EXPECT_EQ(PackedCopy(record.Number), 12);
  EXPECT_EQ(ReadSjisField(record.Name, kNameWidth), "前明かり");
  const uint8_t expected[6] = {128, 255, 127, 0, 20, 0};
  EXPECT_TRUE(std::equal(expected, expected + 6, record.Levels));
  EXPECT_EQ(services.dialogs.Unanswered(), 0);
}

// A scene the cue editor made carries the one-byte mark "never named". The name input
// starts empty on it, so the typed name replaces the mark instead of following it; an empty
// answer keeps the scene unnamed.
TEST_F(SceneEditorTest, NamingAnUneditedSceneReplacesItsMark) {
  const int slot = MakeScene(5, "\x01");
  Open(slot);
  services.dialogs.TypeLine("");
  Press(vk::F2);
  EXPECT_EQ(services.dialogs.Log().back().request.text, "");
  EXPECT_EQ(editor.Working().Name[0], kUneditedSceneMark);

  services.dialogs.TypeLine("FRONT");
  Press(vk::F2);
  EXPECT_EQ(services.dialogs.Log().back().request.text, "");
  Press(vk::F12);
  const SceneRecord record = FileRecord(slot);
  const char expected[kNameWidth] = "FRONT";
  EXPECT_EQ(std::memcmp(record.Name, expected, kNameWidth), 0);

  // A named scene offers its name for editing.
  Open(slot);
  services.dialogs.TypeLine("FRONT 2");
  Press(vk::F2);
  EXPECT_EQ(services.dialogs.Log().back().request.text, "FRONT");
}

TEST_F(SceneEditorTest, LevelKeysNeedAChosenScene) {
  Open();
  Press('F');
  Press('5');
  Press(vk::F5);
  EXPECT_EQ(Level(1), 0);
  EXPECT_EQ(editor.Capture(), CaptureMode::Off);
  EXPECT_TRUE(services.dialogs.Log().empty());
  EXPECT_EQ(screen.FuncKeyText(), "ｼｰﾝNo.|$ 一覧|$$$$$表示換|$ヘルプ|メﾆｭｰ");
}

TEST_F(SceneEditorTest, GridShowsPercentAndRawLevels) {
  const int slot = MakeScene(1, "", {0, 1, 3, 128, 254, 255});
  Open(slot);
  // Row 3: the label of channels 1..20, then one value every three cells.
  EXPECT_EQ(Text(1, 3, 24), "   0  .. .. 01 50 FF FF ");
  EXPECT_EQ(screen.Cell(editor.Window()->x1 + 7, editor.Window()->y1 + 3).bg, screen.ColorOf(color::Cursor));
  EXPECT_EQ(screen.Cell(editor.Window()->x1 + 19, editor.Window()->y1 + 3).fg, screen.ColorOf(color::HeaderY));
  EXPECT_EQ(Text(1, 4, 5), "  20 ");
  EXPECT_EQ(Text(6, 2, 10), " +1  2  3 ");

  env.Env.SceneDisplayMode = 5;  // 12 channels a row, 0..255
  editor.Close();
  Open(slot);
  EXPECT_EQ(editor.Window()->x2, 58);
  EXPECT_EQ(Text(1, 3, 30), "   0  ...   1   3 128 254 255 ");
  EXPECT_EQ(Text(1, 4, 5), "  12 ");
}

TEST_F(SceneEditorTest, RawModeTypesLevelsAndStepsStopAtTheEnds) {
  env.Env.SceneDisplayMode = 7;
  const int slot = MakeScene(3, "", {255, 0});
  Open(slot);
  Press('U');
  EXPECT_EQ(Level(1), 255);
  Press(vk::Right);
  Press(vk::Down, shift::Shift);
  EXPECT_EQ(Level(2), 0);
  Press(vk::Up, shift::Shift);
  EXPECT_EQ(Level(2), 1);
  services.dialogs.TypeLine("256");  // refused by the input: nothing changes
  Press('2');
  EXPECT_EQ(Level(2), 1);
  EXPECT_EQ(Status(), "範囲を超えています");
  services.dialogs.TypeLine("200");
  Press('2');
  EXPECT_EQ(Level(2), 200);
  EXPECT_EQ(services.dialogs.Log().back().request.intMax, 255);
  EXPECT_EQ(services.dialogs.Log().back().request.column, editor.Window()->x1 + 7 + 4);
}

TEST_F(SceneEditorTest, ScalingByAFactorAndWithinABlock) {
  const int slot = MakeScene(1, "", {200, 100, 100, 100});
  Open(slot);
  services.dialogs.TypeLine("200");
  Shifted(vk::F10);
  EXPECT_EQ(Level(1), 255);
  EXPECT_EQ(Level(2), 200);
  EXPECT_EQ(services.dialogs.Log().back().text, "倍率(0～400%)=");

  Press(vk::Right);
  Shifted(vk::F5);  // a block over channels 2..3
  Press(vk::Right);
  services.dialogs.TypeLine("0");
  Shifted(vk::F10);
  EXPECT_EQ(Level(1), 255);
  EXPECT_EQ(Level(2), 0);
  EXPECT_EQ(Level(3), 0);
  EXPECT_EQ(Level(4), 200);
}

TEST_F(SceneEditorTest, BlockFollowsTheCursorAndFillsWithOneKey) {
  const int slot = MakeScene(1);
  Open(slot);
  for (int i = 0; i < 4; ++i) Press(vk::Right);  // channel 5
  Shifted(vk::F5);
  Press(vk::Left);
  Press(vk::Left);  // block 3..5: its first end follows
  EXPECT_EQ(editor.Block().first, 2);
  EXPECT_EQ(editor.Block().last, 4);
  Press(vk::Down);  // from the first end down a row: the ends swap to 5..23
  EXPECT_EQ(editor.Block().first, 4);
  EXPECT_EQ(editor.Block().last, 22);
  EXPECT_EQ(screen.Cell(editor.Window()->x1 + 7 + 3 * 5, editor.Window()->y1 + 3).bg, screen.ColorOf(color::HeaderM));
  Press('F');
  EXPECT_EQ(Level(5), 255);
  EXPECT_EQ(Level(23), 255);
  EXPECT_EQ(Level(24), 0);
  EXPECT_EQ(editor.CursorChannel(), 23);  // the cursor stays on a block
  Press(vk::Escape);  // ends the block, the editor stays
  EXPECT_TRUE(editor.IsOpen());
  EXPECT_FALSE(editor.Block().active);
}

TEST_F(SceneEditorTest, PasteAtChannel509StopsAtChannel512) {
  const int slot = MakeScene(1, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Open(slot);
  Shifted(vk::F8);  // nothing copied yet
  EXPECT_EQ(Status(), "範囲が未指定です");
  Shifted(vk::F5);
  for (int i = 0; i < 9; ++i) Press(vk::Right);
  Shifted(vk::F6);
  EXPECT_EQ(editor.Clipboard().count, 10);
  EXPECT_FALSE(editor.Block().active);
  Shifted(vk::F6);
  EXPECT_EQ(Status(), "範囲が未指定です");

  Press(vk::End);
  for (int i = 0; i < 3; ++i) Press(vk::Left);
  ASSERT_EQ(editor.CursorChannel(), 509);
  Shifted(vk::F8);
  EXPECT_EQ(Level(508), 0);
  EXPECT_EQ(Level(509), 1);
  EXPECT_EQ(Level(512), 4);
  EXPECT_EQ(editor.CursorChannel(), 512);
  for (int ch = 11; ch < 509; ++ch) ASSERT_EQ(Level(ch), 0) << ch;

  // The clipboard outlives the editor.
  editor.Close();
  Open(slot);
  EXPECT_EQ(editor.Clipboard().count, 10);
}

TEST_F(SceneEditorTest, NumberKeysStoreTheSceneAndMoveToTheNeighbours) {
  const int slot = MakeScene(5, "", {10});
  MakeScene(4, "", {40});
  Open(slot);
  Press('F');  // channel 1 of scene 5
  Press(vk::F4);  // scene 6 is made; scene 5 stored first
  EXPECT_EQ(PackedCopy(FileRecord(slot).Levels[0]), 255);
  EXPECT_EQ(PackedCopy(editor.Working().Number), 6);
  Shifted(vk::F4);
  Shifted(vk::F4);
  EXPECT_EQ(PackedCopy(editor.Working().Number), 4);
  EXPECT_EQ(Level(1), 40);

  // A full table refuses the next number.
  for (int n = 100; data->FindOrCreateScene(n) >= 0; ++n) {
  }
  Press(vk::F1);  // F1 with the input cancelled changes nothing
  EXPECT_EQ(PackedCopy(editor.Working().Number), 4);
  services.dialogs.TypeLine("9999");
  Press(vk::F1);
  EXPECT_EQ(Status(), "これ以上登録できません");
  EXPECT_EQ(PackedCopy(editor.Working().Number), 4);
  Press(vk::F4);  // 5 exists
  EXPECT_EQ(PackedCopy(editor.Working().Number), 5);
  Press(vk::F4);  // 6 exists
  Press(vk::F4);
  EXPECT_EQ(Status(), "もう登録できません");
}

TEST_F(SceneEditorTest, SceneListOpensOverTheEditorAndItsChoiceIsLoaded) {
  MakeScene(1);
  const int other = MakeScene(2, "奥", {77});
  Open(MakeScene(3));
  Press(vk::F3);
  EXPECT_EQ(list.opened, 1);
  EXPECT_NE(windows.Active(), editor.Window());
  list.Choose(other);
  router.KeyDown(handler::ReactivateKey, 0);  // as the router does after the list closed
  EXPECT_EQ(editor.Slot(), other);
  EXPECT_EQ(Level(1), 77);

  services.dialogs.PressReferenceKey();  // F3 inside the number input opens the list too
  Press(vk::F1);
  EXPECT_EQ(list.opened, 2);

  SceneEditor alone(context, nullptr);  // no list wired: the key does nothing
  list.Choose(-1);
  router.KeyDown(handler::ReactivateKey, 0);
  editor.Close();
  alone.Open(&mainWindow, -1);
  router.KeyDown(vk::F3, 0);
  EXPECT_EQ(windows.Active(), alone.Window());
  alone.Close();
}

TEST_F(SceneEditorTest, DisplayMenuSwitchesToRawLevelsAndKeepsTheMode) {
  Open(MakeScene(1, "", {255}));
  Press(vk::F9);
  ASSERT_NE(windows.Active(), editor.Window());
  Press('6');  // the sixth item: 12 channels, 0..255
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(PackedCopy(env.Env.SceneDisplayMode), 5);
  EXPECT_FALSE(editor.PercentMode());
  EXPECT_EQ(editor.List().columns, 12);
  EXPECT_EQ(Text(6, 3, 4), " 255");
}

TEST_F(SceneEditorTest, AClickInTheGridMovesTheCursor) {
  Open(MakeScene(1));
  const ChWindow& w = *editor.Window();
  editor.Mouse(w.x1 + 6 + 3 * 4 + 1, w.y1 + 3 + 2, MouseButton::Left, 0);
  EXPECT_EQ(editor.CursorChannel(), 2 * 20 + 5);
  editor.Mouse(w.x1 + 70, w.y1 + 3, MouseButton::Left, 0);  // past the last column
  EXPECT_EQ(editor.CursorChannel(), 20);
  editor.Mouse(w.x1 + 6 + 3 * 19, w.y1 + 3 + 25, MouseButton::Left, 0);  // beyond channel 512
  EXPECT_EQ(editor.CursorChannel(), 512);
}

TEST_F(SceneEditorTest, ShiftSwitchesTheKeyBarAndF11OpensTheHelp) {
  Open(MakeScene(1));
  EXPECT_EQ(screen.FuncKeyText(), "ｼｰﾝNo.|ｼｰﾝ名 | 一覧|No.+１|外入力|外修正| 複写|+1複写|表示換|$ヘルプ|メﾆｭｰ");
  Press(vk::Shift, shift::Shift);
  EXPECT_EQ(screen.FuncKeyText(), "$$$No.-１| 選択| 確定|$ 貼付|ﾊﾟﾚｯﾄ|×倍率|ｼﾌﾄｼｰﾝ|グラデ");
  router.KeyUp(vk::Shift, 0);
  EXPECT_EQ(screen.FuncKeyText(), "ｼｰﾝNo.|ｼｰﾝ名 | 一覧|No.+１|外入力|外修正| 複写|+1複写|表示換|$ヘルプ|メﾆｭｰ");
  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{1015});
}

}  // namespace
}  // namespace qzt
