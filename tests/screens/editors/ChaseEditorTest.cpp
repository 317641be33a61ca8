/*
 * Drives the chase editor with keys, clicks and queued dialog answers, then checks the chase
 * records, the drawn rows, the engine's part A and the saved file. A chase stores scene slots
 * while the user types and reads scene numbers, so the tests compare against slots. An answer has
 * to be queued before the key that opens its dialog. Chases count from 0 in the code and from 1 on
 * screen.
 */
#include "screens/editors/ChaseEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ChaseEditorFixture.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

// Puts nine scenes in place before each test: number 3, for example, lies in slot 102 and is named
// S3.
class ChaseEditorTest : public testing::Test, public ChaseEditorFixture {
 protected:
  ChaseEditorTest() {
    // Numbers and slots differ, so that a step showing a slot as a number is caught.
    for (int i = 0; i < 9; ++i) Scene(100 + i, i + 1, "S" + std::to_string(i + 1));
  }
  static constexpr int kSlotOf1 = 100;  // slot of scene number n: 99 + n
};

TEST_F(ChaseEditorTest, TypedKeysGiveTheChaseFileBytes) {
  Scene(7, 21, "Red");
  Scene(3, 22, "Blue");
  editor.Open(&mainWindow, -1);
  EXPECT_EQ(Text(4, 1, 15), " チェイスの編集");
  EXPECT_EQ(screen.FuncKeyText(), kChaseKeysNoChase);

  services.dialogs.TypeLine("5");
  Key(vk::F1);
  EXPECT_EQ(services.dialogs.Log().back().request.mode, inputmode::ChaseReference);
  EXPECT_EQ(editor.CurrentChase(), 4);
  EXPECT_EQ(screen.FuncKeyText(), kChaseKeys);
  services.dialogs.TypeLine("Wave");
  Key(vk::F2);
  for (const char* number : {"21", "22"}) {
    services.dialogs.TypeLine(number);
    Key(number[0]);
  }
  // Up goes from the append row 2 to step 1, so the insertion turns {7, 3} into {7, 7, 3} and
  // leaves the cursor at 2.
  Key(vk::Up);
  services.dialogs.TypeLine("21");
  Key('2');
  services.dialogs.TypeLine("99");
  Key('9');
  EXPECT_EQ(screen.StatusText(), kBadSceneNumber);
  EXPECT_EQ(Steps(4), (std::vector<int>{7, 7, 3}));
  EXPECT_EQ(editor.CursorStep(), 2);

  EXPECT_EQ(Text(3 + 2, 2, 30), "No.   5   名前 Wave           ");
  EXPECT_EQ(StepRow(0), "   1      21   Red" + std::string(20, ' '));
  EXPECT_EQ(StepRow(2), "   3      22   Blue" + std::string(19, ' '));
  EXPECT_EQ(StepRow(3), "   4    ____                          ");
  EXPECT_EQ(StepRow(4), std::string(chaselayout::StepWidth, ' '));

  Key(vk::Home);
  Key(vk::Delete);
  Key(vk::F12);
  EXPECT_FALSE(editor.IsOpen());
  EXPECT_EQ(windows.Active(), &mainWindow);

  // A fresh data set with one changed record gives the whole file, so a stray write to another
  // chase shows too. Entries behind StepCount are compared as well: the one freed by the deletion
  // must be back at its fresh value.
  auto expected = std::make_unique<ShowData>();
  ChaseRecord& record = expected->Chases.Records[4];
  WriteSjisField(record.Name, kNameWidth, "Wave");
  record.StepCount = 2;
  record.Steps[0] = 7;
  record.Steps[1] = 3;
  const auto file = ReadWholeFile(DataFilePath(env.DataFolder, DataFile::Chs));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), kChsFileSize);
  EXPECT_EQ(std::memcmp(file->data(), expected->Chases.Records, kChsFileSize), 0);
}

TEST_F(ChaseEditorTest, InsertingIntoAFullChaseDropsTheLastStep) {
  std::vector<int> full;
  for (int i = 0; i < kChaseStepsMax; ++i) full.push_back(kSlotOf1 + i % 9);
  SetSteps(0, full);
  editor.Open(&mainWindow, 0);
  Keys(vk::Down, 4);
  services.dialogs.TypeLine("9");
  Key('9');
  // Slot 108 goes in at index 4, the steps behind it move down one and the old last step falls
  // out, so the count stays at its maximum.
  std::vector<int> want = full;
  want.insert(want.begin() + 4, kSlotOf1 + 8);
  want.pop_back();
  EXPECT_EQ(Steps(0), want);
  EXPECT_EQ(editor.CursorStep(), 5);
  Key(vk::End);
  EXPECT_EQ(editor.CursorStep(), kChaseStepsMax - 1);  // no append row beyond 200
}

// Asked for five scenes from number 10, the editor takes 10, 11 and 12 and stops at the gap;
// number 14 is not used to make up the count.
TEST_F(ChaseEditorTest, ConsecutiveScenesStopAtTheFirstMissingNumber) {
  Scene(50, 10);
  Scene(51, 11);
  Scene(52, 12);
  Scene(54, 14);  // 13 is missing
  SetSteps(0, {kSlotOf1, kSlotOf1});
  editor.Open(&mainWindow, 0);
  Key(vk::Down);
  services.dialogs.TypeLine("10");
  services.dialogs.TypeLine("5");
  Key(vk::F10);
  const auto& log = services.dialogs.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].request.prompt, kFirstScenePrompt);
  EXPECT_EQ(log[1].request.prompt, "10 ステップ数=");
  // The run goes in at the cursor, between the two old steps, and the cursor moves from 1 to 1 + 3
  // = 4.
  EXPECT_EQ(Steps(0), (std::vector<int>{kSlotOf1, 50, 51, 52, kSlotOf1}));
  EXPECT_EQ(editor.CursorStep(), 4);
}

TEST_F(ChaseEditorTest, ReverseClearAndCopy) {
  const int s1 = kSlotOf1;
  SetSteps(0, {s1, s1 + 1, s1 + 2, s1 + 3, s1 + 4});
  SetSteps(8, {s1 + 7, s1 + 8});
  WriteSjisField(data->Chases.Records[0].Name, kNameWidth, "Mine");
  editor.Open(&mainWindow, 0);

  // A refused question must leave the order alone. The refusal covers one question, so the second
  // F5 goes through.
  services.dialogs.EscapeNextOkBox();
  Key(vk::F5);
  EXPECT_EQ(LastAsked(), kAskReverseSteps);
  EXPECT_EQ(Steps(0), (std::vector<int>{s1, s1 + 1, s1 + 2, s1 + 3, s1 + 4}));
  Key(vk::F5);
  EXPECT_EQ(Steps(0), (std::vector<int>{s1 + 4, s1 + 3, s1 + 2, s1 + 1, s1}));

  // Step 3 does not exist in the two-step chase copied here, so the copy has to bring the cursor
  // back to 0.
  Keys(vk::Down, 3);
  services.dialogs.TypeLine("9");
  Key(vk::F7);
  EXPECT_EQ(services.dialogs.Log().back().request.prompt, kCopyChasePrompt);
  EXPECT_EQ(Steps(0), (std::vector<int>{s1 + 7, s1 + 8}));
  // The entry behind the new end must be -1 and not keep slot 102 of the longer chase. The copy
  // takes the steps but leaves the target's name.
  EXPECT_EQ(PackedCopy(data->Chases.Records[0].Steps[2]), -1);
  EXPECT_EQ(ReadSjisField(data->Chases.Records[0].Name, kNameWidth), "Mine");
  EXPECT_EQ(editor.CursorStep(), 0);

  Key(vk::Down);
  Key(vk::F6);
  EXPECT_EQ(LastAsked(), kAskClearSteps);
  EXPECT_TRUE(Steps(0).empty());
  EXPECT_EQ(PackedCopy(data->Chases.Records[0].Steps[0]), -1);
  EXPECT_EQ(PackedCopy(data->Chases.Records[0].Steps[1]), -1);
  EXPECT_EQ(editor.CursorStep(), 0);

  const std::size_t asked = services.dialogs.Log().size();
  SetSteps(0, {s1});
  Key(vk::F5);  // one step: nothing to reverse, nothing asked
  EXPECT_EQ(services.dialogs.Log().size(), asked);
}

TEST_F(ChaseEditorTest, BlockCutAndPaste) {
  const int s1 = kSlotOf1;
  SetSteps(0, {s1, s1 + 1, s1 + 2, s1 + 3, s1 + 4});
  SetSteps(1, {s1 + 8});
  editor.Open(&mainWindow, 0);
  // The status is cleared before each key, so that a message left by the previous key cannot pass
  // the check.
  for (int key : {vk::F6, vk::F7, vk::F8}) {
    screen.ShowStatus("");
    ShiftKey(key);
    EXPECT_EQ(screen.StatusText(), kNoBlock);
  }
  EXPECT_EQ(screen.FuncKeyText(), kChaseShiftKeys);
  Key(vk::Shift, shift::None);  // released
  EXPECT_EQ(screen.FuncKeyText(), kChaseKeys);

  // The selection runs from step 1, where it was started, to the cursor at step 3. Block state 1
  // is a selection in progress, 2 a block ready to paste and 0 neither.
  Key(vk::Down);
  ShiftKey(vk::F5);
  Keys(vk::Down, 2);
  EXPECT_EQ(editor.BlockState(), 1);
  EXPECT_EQ(screen.StatusText(), "ブロック選択中 3行");
  ChWindow* w = editor.Window();
  EXPECT_EQ(screen.Cell(w->x1 + 2, w->y1 + chaselayout::FirstStepRow + 1).bg,
            screen.ColorOf(color::HeaderM));
  EXPECT_EQ(screen.Cell(w->x1 + 2, w->y1 + chaselayout::FirstStepRow + 4).bg,
            screen.ColorOf(color::WinBg));

  ShiftKey(vk::F7);
  EXPECT_EQ(LastAsked(), kAskCutBlock);
  EXPECT_EQ(Steps(0), (std::vector<int>{s1, s1 + 4}));
  EXPECT_EQ(editor.BlockState(), 2);
  EXPECT_EQ(editor.CursorStep(), 1);
  // The clipboard keeps the steps at the indices they had in the chase, 1 to 3, and does not move
  // them to the front.
  const ChaseRecord& clip = data->Chases.Clipboard;
  EXPECT_EQ(PackedCopy(clip.Steps[1]), s1 + 1);
  EXPECT_EQ(PackedCopy(clip.Steps[3]), s1 + 3);

  // The block outlives the change of chase. Pasted on the append row at 1, its three steps take
  // the cursor to 4.
  services.dialogs.TypeLine("2");
  Key(vk::F1);
  Key(vk::End);  // the append row
  ShiftKey(vk::F8);
  EXPECT_EQ(Steps(1), (std::vector<int>{s1 + 8, s1 + 1, s1 + 2, s1 + 3}));
  EXPECT_EQ(editor.CursorStep(), 4);

  // 3 + 197 is not below 200; 3 + 196 is.
  struct Case {
    int steps;
    bool pasted;
  };
  for (const Case c : {Case{197, false}, Case{196, true}}) {
    SCOPED_TRACE(c.steps);
    // The chase is filled before F1 shows it. Pasting does not use the block up, so the one cut
    // above serves both cases.
    SetSteps(2, std::vector<int>(c.steps, s1));
    services.dialogs.TypeLine("3");
    Key(vk::F1);
    screen.ShowStatus("");
    ShiftKey(vk::F8);
    EXPECT_EQ(static_cast<int>(Steps(2).size()), c.pasted ? c.steps + 3 : c.steps);
    EXPECT_EQ(screen.StatusText(), c.pasted ? "" : kTooManySteps);
  }

  ShiftKey(vk::F5);
  Key(vk::Escape);  // ends the selection, not the editor
  EXPECT_EQ(editor.BlockState(), 0);
  EXPECT_TRUE(editor.IsOpen());
}

// A selection belongs to its chase: once another chase is on screen, a cut finds no block
// and the chase the selection was made in keeps its steps. A copied block stays pasteable.
TEST_F(ChaseEditorTest, ChangingTheChaseCancelsASelection) {
  const int s1 = kSlotOf1;
  struct Path {
    const char* what;
    std::function<void()> toChase2;
  };
  const Path paths[] = {
      {"F1", [&] {
         services.dialogs.TypeLine("2");
         Key(vk::F1);
       }},
      {"the chase list", [&] {
         Key(vk::F3);
         Key(vk::Down);
         Key(vk::Return);
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    SetSteps(0, {s1, s1 + 1, s1 + 2});
    SetSteps(1, {s1 + 8});
    editor.Open(&mainWindow, 0);
    ShiftKey(vk::F5);
    Key(vk::Down);
    // Without a running selection here, the state 0 checked below would prove nothing.
    ASSERT_EQ(editor.BlockState(), 1);
    path.toChase2();
    ASSERT_EQ(editor.CurrentChase(), 1);
    EXPECT_EQ(editor.BlockState(), 0);
    screen.ShowStatus("");
    ShiftKey(vk::F7);
    EXPECT_EQ(screen.StatusText(), kNoBlock);
    EXPECT_EQ(Steps(0), (std::vector<int>{s1, s1 + 1, s1 + 2}));
    EXPECT_EQ(Steps(1), (std::vector<int>{s1 + 8}));
    // The editor has to be closed for the next round, since Open is refused while it is open.
    Key(vk::F12);
  }

  // Copied in chase 1, pasted into chase 2.
  editor.Open(&mainWindow, 0);
  // Starting and copying on the same row gives a block of one step, slot 100, which then goes in
  // before chase 2's own step.
  ShiftKey(vk::F5);
  ShiftKey(vk::F6);
  services.dialogs.TypeLine("2");
  Key(vk::F1);
  ShiftKey(vk::F8);
  EXPECT_EQ(Steps(1), (std::vector<int>{s1, s1 + 8}));
}

TEST_F(ChaseEditorTest, TheCursorShowsItsStepOnPartA) {
  SetSteps(0, {kSlotOf1, kSlotOf1 + 1});
  editor.Open(&mainWindow, 0);
  // Opening causes one blackout. Moving to the second step adds none, as the count of 2 at the
  // append row shows.
  EXPECT_EQ(port.blackouts, 1);
  Key(vk::Down);
  EXPECT_EQ(PartAScene(), kSlotOf1 + 1);
  Key(vk::Down);  // the append row: dark
  EXPECT_EQ(port.blackouts, 2);
  EXPECT_EQ(PartAScene(), -1);
  Key(vk::Up);
  EXPECT_EQ(PartAScene(), kSlotOf1 + 1);

  // A click below the last row goes to the last row (the append row).
  ChWindow* w = editor.Window();
  // Two steps and the append row take rows 0 to 2, so a click on row 10 is limited to 2.
  editor.Mouse(w->x1 + 5, w->y1 + chaselayout::FirstStepRow + 10, MouseButton::Left, shift::None);
  EXPECT_EQ(editor.CursorStep(), 2);
  EXPECT_EQ(PartAScene(), -1);
  editor.Mouse(w->x1 + 5, w->y1 + chaselayout::FirstStepRow, MouseButton::Left, shift::None);
  EXPECT_EQ(PartAScene(), kSlotOf1);
}

TEST_F(ChaseEditorTest, KeysThatNeedAChaseDoNothingWithoutOne) {
  editor.Open(&mainWindow, -1);
  const auto before = std::make_unique<ShowData>(*data);
  // F1 and F3 are left out because they can pick a chase. After each key the block keys follow
  // with Shift, and none may ask a question, leave the editor's window or start test mode.
  for (int key : {vk::F2, vk::F4, vk::F5, vk::F6, vk::F7, vk::F8, vk::F9, vk::F10, int{'5'},
                  vk::Delete}) {
    SCOPED_TRACE(key);
    Key(key);
    for (int k : {vk::F5, vk::F6, vk::F7, vk::F8}) ShiftKey(k);
    EXPECT_TRUE(services.dialogs.Log().empty());
    EXPECT_FALSE(editor.InTestMode());
    EXPECT_EQ(windows.Active(), editor.Window());
  }
  EXPECT_EQ(screen.FuncKeyText(), "");  // Shift held without a chase
  EXPECT_EQ(std::memcmp(&before->Chases, &data->Chases, sizeof data->Chases), 0);
  Key(vk::F3);  // the chase list needs no chase
  EXPECT_TRUE(links.lists.Chases().IsOpen());
}

TEST_F(ChaseEditorTest, ListsAndTheSceneEditorThroughTheLinks) {
  SetSteps(0, {kSlotOf1});
  editor.Open(&mainWindow, 0);

  // The chosen scene 3 goes in before the step at the cursor. The closing code must be back at 0
  // afterwards, so that a later activation does not insert the scene again.
  Key(vk::F4);
  ASSERT_TRUE(links.lists.Scenes().IsOpen());
  Keys(vk::Down, 2);  // scene 3
  Key(vk::Return);
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(windows.ClosingCode(), 0);
  EXPECT_EQ(Steps(0), (std::vector<int>{kSlotOf1 + 2, kSlotOf1}));
  EXPECT_EQ(editor.CursorStep(), 1);

  // The number dialog is left by its reference key, so F1 leads to the chase list instead of
  // taking a number.
  services.dialogs.PressReferenceKey();
  Key(vk::F1);
  ASSERT_TRUE(links.lists.Chases().IsOpen());
  Keys(vk::Down, 2);
  Key(vk::Return);
  EXPECT_EQ(editor.CurrentChase(), 2);
  EXPECT_EQ(editor.CursorStep(), 0);

  Key(vk::F3);
  Key(vk::Escape);
  EXPECT_EQ(editor.CurrentChase(), 2);
  Key(0);  // a second reactivation does not act on the old code again
  EXPECT_EQ(editor.CurrentChase(), 2);

  services.dialogs.TypeLine("1");
  Key(vk::F1);
  Key(vk::F8);
  EXPECT_EQ(links.sceneEditorSlots, std::vector<int>{kSlotOf1 + 2});
  // The scene was edited meanwhile: the preview is renewed once the editor is back.
  std::memset(data->Scenes.Slots[kSlotOf1 + 2].Levels, 200, kChannels);
  // The editor did not open this list itself, so the code must not be taken for a choice that
  // inserts a step.
  windows.SetClosingCode(kClosingSceneList);  // left by a list the scene editor opened
  Key(0);
  EXPECT_EQ(engine.WithLock([](Composition& c) { return c.SceneState(0).PartTo[0]; }), 200);
  EXPECT_EQ(Steps(0), (std::vector<int>{kSlotOf1 + 2, kSlotOf1}));  // nothing inserted
}

TEST_F(ChaseEditorTest, WithoutLinksTheReferenceKeysDoNothing) {
  editor.SetLinks(nullptr);
  SetSteps(0, {kSlotOf1});
  editor.Open(&mainWindow, 0);
  services.dialogs.PressReferenceKey();
  for (int key : {vk::F1, vk::F3, vk::F4, vk::F8}) Key(key);
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(editor.CurrentChase(), 0);
}

TEST_F(ChaseEditorTest, TestModeTimesCurveAndRun) {
  // Times are kept in ticks of 20 ms: 100 ticks show as 2.00 seconds and 10 as 0.2.
  env.TestStepTime = 100;
  env.TestXfdTime = 10;
  SetSteps(0, {kSlotOf1, kSlotOf1 + 1});
  editor.Open(&mainWindow, 0);
  EXPECT_EQ(Text(3 + chaselayout::TestColumn, 2, 25), "ｽﾃｯﾌﾟT: 2.00  ｸﾛｽT: 0.2:N");
  Key(vk::F9);
  EXPECT_TRUE(editor.InTestMode());
  EXPECT_EQ(screen.FuncKeyText(), kChaseTestKeys);

  struct Case {
    int key;
    const char* typed;
    int stepTicks, crossTicks;
  };
  // Typed seconds times 50 give ticks. The cases run in order on one editor, so each row lists
  // both times, and a refused entry keeps what earlier rows set: -1 leaves the crossfade at 2 and
  // 100 leaves the step at 75.
  const Case cases[] = {
      {vk::F1, "1.23", 61, 10},  // floor(61.5 + 0.05)
      {vk::F1, "0.01", 0, 10},   // floor(0.5 + 0.05)
      {vk::F2, "0.03", 0, 2},    // 1.5 rounded half up
      {vk::F2, "-1", 0, 2},      // let through by the input's range, kept out here
      {vk::F1, "1.5", 75, 2},
      {vk::F2, "0.5", 75, 25},
      {vk::F1, "100", 75, 25},   // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    services.dialogs.TypeLine(c.typed);
    Key(c.key);
    EXPECT_EQ(editor.TestStepTicks(), c.stepTicks);
    EXPECT_EQ(editor.TestCrossTicks(), c.crossTicks);
  }

  Key(vk::F3);
  EXPECT_EQ(screen.FuncKeyText(), kChaseCurveKeys);
  Key(vk::F7);  // ignored until a curve key
  EXPECT_TRUE(editor.InCurveChoice());
  Key(vk::F4);
  EXPECT_EQ(editor.TestCurve(), 'S');
  Key(vk::F3);
  Key(vk::Escape);
  EXPECT_EQ(editor.TestCurve(), 'S');
  EXPECT_TRUE(editor.InTestMode());

  Key(vk::F5);
  const ChasePart part = engine.WithLock([](Composition& c) { return c.ChaseState(0); });
  EXPECT_EQ(part.Chase, 0);
  EXPECT_EQ(part.Running, 1);
  EXPECT_EQ(part.StepTime, 75);
  EXPECT_EQ(part.CrossTime, 25);
  EXPECT_EQ(part.StepCurve, 'S');
  EXPECT_EQ(part.Mode, 0);
  // Eighty ticks pass the 75 ticks of the first step but not the 150 of both.
  Cycle(20 * 80);  // into the second step: its row is marked as playing
  ChWindow* w = editor.Window();
  Refresh();
  EXPECT_EQ(screen.Cell(w->x1 + 2, w->y1 + chaselayout::FirstStepRow + 1).bg,
            screen.ColorOf(color::HeaderR));

  // Escape ends test mode and stops the chase but leaves the editor open. After F12 the changed
  // times are in the environment.
  Key(vk::Escape);
  EXPECT_FALSE(editor.InTestMode());
  EXPECT_EQ(engine.WithLock([](Composition& c) { return c.ChaseState(0).Running; }), 0);
  Key(vk::F12);
  EXPECT_EQ(env.TestStepTime, 75);
  EXPECT_EQ(env.TestXfdTime, 25);
}

TEST_F(ChaseEditorTest, OpenIsRefusedWhileOpenAndHelpHasItsContext) {
  editor.Open(&mainWindow, 3);
  editor.Open(&mainWindow, 5);
  EXPECT_EQ(editor.CurrentChase(), 3);
  Key(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kChaseEditorHelp});
}

}  // namespace
}  // namespace qzt

namespace qzt {
namespace {

class ChaseEditorRepaintTest : public testing::Test, public ChaseEditorFixture {};

// The refresh of every tick redraws everything; cells that did not change repaint nothing.
TEST_F(ChaseEditorRepaintTest, AnUnchangedScreenRepaintsNothing) {
  Scene(4, 1, "One");
  SetSteps(0, {4, 4});
  editor.Open(&mainWindow, 0);
  Key(vk::Down);
  // The first refresh draws what the cursor move changed. The marks are cleared after it, so a
  // cell marked by the second refresh would be a repaint without a change.
  Refresh();
  screen.ClearInvalid();
  Refresh();
  EXPECT_TRUE(screen.InvalidCells().empty());
  EXPECT_FALSE(screen.AllInvalid());
}

}  // namespace
}  // namespace qzt
