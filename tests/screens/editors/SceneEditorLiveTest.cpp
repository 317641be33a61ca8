// What the scene editor does on every tick: its look on the output, capture from the DMX
// input and the colour tools.
#include <gtest/gtest.h>

#include "SceneEditorFixture.h"

namespace qzt {
namespace {

// Adds a DMX input to feed and the composed output to read; channels passed to Output count from
// 1.
class SceneLiveTest : public ::testing::Test, public SceneEditorFixture {
 protected:
  // Channels behind the listed levels are 0. The received flag is set separately, so a frame can
  // be present while the input counts as missing.
  void Input(std::initializer_list<int> levels, bool received = true) {
    uint8_t frame[kChannels] = {};
    int ch = 0;
    for (int level : levels) frame[ch++] = static_cast<uint8_t>(level);
    engine.TakeInput(frame);
    engine.SetInputReceived(received);
  }
  int Output(int channel) {
    LevelFrame out;
    engine.CopyLevels(Engine::LevelSource::Output, out);
    return out[channel - 1];
  }
};

TEST_F(SceneLiveTest, TheEditedLevelsAreOnTheOutputAtOnceAndGoDarkOnClose) {
  // Scene 9 lights channel 4 on part B first, so that the blackout on opening has something to
  // remove.
  engine.StartScene('B', MakeScene(9, "", {0, 0, 0, 90}), -1, -1, 0, 'N');
  Cycle();
  ASSERT_EQ(Output(4), 90);
  Open(MakeScene(1, "", {10}));
  Press(vk::Right);
  Press('F');
  Cycle();
  EXPECT_EQ(Output(1), 10);
  EXPECT_EQ(Output(2), 255);
  EXPECT_EQ(Output(4), 0);  // opening blacked the other parts out
  ScenePart parts[kParts];
  ChasePart chases[kParts];
  engine.CopyPartStates(parts, chases);
  // Part A shows the edited levels without naming a stored scene, and without a fade that would
  // delay them.
  EXPECT_EQ(parts[0].Scene1, -1);
  EXPECT_EQ(parts[0].FadeRemaining, 0);

  Press(vk::Escape);
  Cycle();
  EXPECT_EQ(Output(2), 0);
}

TEST_F(SceneLiveTest, PickUpWaitsUntilTheInputMeetsTheStoredLevel) {
  const int slot = MakeScene(1, "", {100, 100, 100});
  Open(slot);
  Press(vk::F6);
  EXPECT_EQ(screen.FuncKeyText(), "$$$$$$$ 記録|$$$ 中断");
  Input({50, 150, 100});
  Tick();
  EXPECT_EQ(Status(), "外部入力(DMX)により修正中");
  EXPECT_EQ(Level(1), 100);  // below the stored level: not yet
  EXPECT_EQ(Level(2), 100);  // above it without having crossed it: not yet
  EXPECT_EQ(Level(3), 100);  // met
  Input({99, 90, 30});
  Tick();
  EXPECT_EQ(Level(1), 100);
  EXPECT_EQ(Level(2), 90);  // crossed from above
  EXPECT_EQ(Level(3), 30);  // follows since it met the level
  // Channel 1 came from below with 50 and 99, and meets the stored 100 here. From now on it
  // follows, so the 20 of the next frame is taken.
  Input({100, 80, 30});
  Tick();
  EXPECT_EQ(Level(1), 100);
  Input({20, 80, 30});
  Tick();
  EXPECT_EQ(Level(1), 20);
  Press('F');  // ignored while capturing
  // Recording ends the capture and writes the levels to the scene's record in the file.
  Press(vk::F8);
  EXPECT_EQ(Status(), "記録しました");
  EXPECT_EQ(editor.Capture(), CaptureMode::Off);
  EXPECT_EQ(FileRecord(slot).Levels[0], 20);
}

TEST_F(SceneLiveTest, ReplaceFollowsTheInputAndEscapeDiscardsIt) {
  const int slot = MakeScene(1, "", {100, 100});
  Open(slot);
  Press(vk::F5);
  Input({7, 8}, false);  // nothing received: the scene keeps its levels
  Tick();
  EXPECT_EQ(Status(), "DMX入力がありません");
  EXPECT_EQ(Level(1), 100);
  Input({7, 8});
  Tick();
  EXPECT_EQ(Status(), "外部入力(DMX)を取り込み中");
  EXPECT_EQ(Level(1), 7);
  EXPECT_EQ(Level(2), 8);
  // The first Escape ends the capture and brings back the stored 100; it does not close the
  // editor.
  Press(vk::Escape);
  EXPECT_TRUE(editor.IsOpen());
  EXPECT_EQ(Level(1), 100);
  EXPECT_EQ(Status(), "");
}

TEST_F(SceneLiveTest, PaletteColoursTheFixturesWhileShownAndOnlyOkKeepsThem) {
  // The selection counts from 0, so 0 to 5 are channels 1 to 6. An interval of 3 puts two fixtures
  // at channels 1 and 4, and channel 7 stays outside.
  env.PaletteSel0 = 0;
  env.PaletteSel1 = 5;
  env.Interval = 3;
  const int slot = MakeScene(1, "", {1, 1, 1, 1, 1, 1, 1});
  Open(slot);
  Press(vk::Right);
  Press('F');  // stored when the tool opens
  Shifted(vk::F9);
  EXPECT_EQ(services.paletteOpenedWith.last, 5);
  EXPECT_EQ(services.paletteOpenedWith.displaySize, env.DispSize);
  EXPECT_EQ(FileRecord(slot).Levels[1], 255);
  services.palette.output = {10, 20, 30};
  Tick();
  EXPECT_EQ(Status(), "パレット参照中");
  EXPECT_EQ(Level(4), 10);
  EXPECT_EQ(Level(6), 30);
  EXPECT_EQ(Level(7), 1);

  // Cancel goes back to the scene as stored on opening the tool: channel 1 returns to 1, while
  // channel 2 keeps the 255 typed before.
  services.palette.phase = ColorToolPhase::ClosedCancel;
  Tick();
  EXPECT_EQ(Level(1), 1);
  EXPECT_EQ(Level(2), 255);
  EXPECT_EQ(Status(), "");

  Shifted(vk::F9);
  services.palette.output = {40, 50, 60};
  // The settings changed in the tool count for the final colouring: with 16 bits, red 40 takes
  // channels 1 and 2 as 40 and 0, and green starts at channel 3.
  services.palette.settings.bit16 = true;
  services.palette.settings.interval = 6;
  services.palette.phase = ColorToolPhase::ClosedOk;
  Tick();
  EXPECT_EQ(Level(1), 40);
  EXPECT_EQ(Level(2), 0);
  EXPECT_EQ(Level(3), 50);
  EXPECT_EQ(env.BitMode, 1);
  EXPECT_EQ(env.Interval, 6);
}

TEST_F(SceneLiveTest, GradationCancelReloadsAndOkKeepsTheStrip) {
  // Six channels make two fixtures, so channel 1 gets the strip's left end, 0, and channel 4 its
  // right end, 255.
  env.GradationSel0 = 0;
  env.GradationSel1 = 5;
  const int slot = MakeScene(1, "", {5, 5, 5, 5, 5, 5});
  Open(slot);
  Shifted(vk::F12);
  services.gradation.colors.mode = static_cast<int>(GradationMode::TwoColor);
  services.gradation.colors.left = {0, 0, 0};
  services.gradation.colors.centre = {255, 255, 255};
  Tick();
  EXPECT_EQ(Status(), "グラデーション設定中");
  EXPECT_EQ(Level(1), 0);
  EXPECT_EQ(Level(4), 255);
  services.gradation.phase = ColorToolPhase::ClosedCancel;
  Tick();
  EXPECT_EQ(Level(4), 5);

  Shifted(vk::F12);
  // This tick lays the strip while the tool is shown; the OK that follows keeps it and carries the
  // tool's mode and last channel into the environment.
  Tick();
  services.gradation.settings.mode = 1;
  services.gradation.settings.last = 8;
  services.gradation.phase = ColorToolPhase::ClosedOk;
  Tick();
  EXPECT_EQ(Level(4), 255);
  EXPECT_EQ(env.GradationMode, 1);
  EXPECT_EQ(env.GradationSel1, 8);
  // Closing the editor stores the scene, so the strip is in the file; index 3 is channel 4.
  editor.Close();
  EXPECT_EQ(FileRecord(slot).Levels[3], 255);
}

}  // namespace
}  // namespace qzt
