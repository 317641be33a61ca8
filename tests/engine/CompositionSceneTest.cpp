/*
 * Checks how a part turns a started scene into levels. Starting a scene sets a fade going from the
 * look the part showed, and each composed frame advances it by the elapsed ticks and mixes both
 * looks by weights taken from the curve. The channel attribute then decides whether a channel
 * fades, jumps, pairs with its neighbour or stays dark, and parts merge by highest level. Tests
 * therefore start a scene, compose a known number of ticks and read the output or the part's
 * state.
 */
#include <cmath>
#include <functional>

#include "CompositionFixture.h"

namespace qzt::testkit {
namespace {

using SceneFadeTest = CompositionTest;

TEST_F(SceneFadeTest, FadeZeroShowsTheNewLookInTheNextFrame) {
  // Channel 511 is the last one, so a loop that stops short would show here.
  SetScene(0, {{0, 200}, {511, 17}});
  comp.StartScene('A', 0, -1, -1, 0, 'S');
  Frame();
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[511], 17);
  EXPECT_EQ(comp.SceneState(0).OutWeight, 0);
  EXPECT_EQ(comp.SceneState(0).InWeight, 255);
  EXPECT_EQ(comp.ControlLevels()[0], 200);
  EXPECT_EQ(comp.OutputLevels()[0], 200);
}

// Half of 255 is cut down to 127 for both weights. The levels are cut the same way: 200 gives 100,
// and 255 gives 127 from 127.5.
TEST_F(SceneFadeTest, SCurveIsHalfwayAfterHalfTheTicks) {
  SetScene(0, {{0, 200}, {1, 255}});
  comp.StartScene('B', 0, -1, -1, 100, 'S');
  Frames(50);
  EXPECT_EQ(comp.SceneState(1).FadeRemaining, 50);
  EXPECT_EQ(comp.SceneState(1).InWeight, 127);
  EXPECT_EQ(comp.SceneState(1).OutWeight, 127);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[1], 127);
  Frames(50);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(comp.SceneState(1).FadeRemaining, 0);
}

TEST_F(SceneFadeTest, FadeStartsFromWhatThePartShowed) {
  SetScene(0, {{0, 100}});
  SetScene(1, {{0, 200}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  // The cut has to be composed before the next start, so that the part shows 100 when the fade
  // begins.
  Frame();
  comp.StartScene('A', 1, -1, -1, 4, 'N');
  Frame();
  EXPECT_EQ(out[0], 125);  // 0.75 * 100 + 0.25 * 200
  Frames(3);
  EXPECT_EQ(out[0], 200);
}

TEST_F(SceneFadeTest, OverlapCurveKeepsBothLooksHighMidFade) {
  SetScene(0, {{0, 200}, {1, 100}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  Frame();
  // Fading a scene into itself makes the curve visible: weights that add up to one would hold 100
  // steady, while here both weights are about 0.74 and channel 1 rises to 148.
  comp.StartScene('A', 0, -1, -1, 10, 'O');
  Frames(5);
  EXPECT_EQ(out[0], 255);  // 2 * log10(5.5) * 200 = 296, clamped
  EXPECT_EQ(out[1], static_cast<int>(2 * std::log10(5.5) * 100));
}

TEST_F(SceneFadeTest, ThreeScenesMergeHighestTakesAndNonScenesAreDark) {
  SetScene(0, {{0, 10}, {1, 90}});
  SetScene(1, {{0, 50}, {2, 30}});
  SetScene(2, {{1, 40}, {2, 60}});
  // Channel by channel the highest of the three scenes wins: 50 over 10, 90 over 40, 60 over 30.
  comp.StartScene('C', 0, 1, 2, 0, 'N');
  Frame();
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[1], 90);
  EXPECT_EQ(out[2], 60);

  // Negative and far too large scene numbers are accepted and contribute darkness; the part's
  // state still reports the number as it was given.
  comp.StartScene('C', -1, 2000, 99999, 0, 'N');
  Frame();
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(comp.SceneState(2).Scene2, 2000);
}

TEST_F(SceneFadeTest, ElapsedTicksAdvanceTheFadeButComposeOnce) {
  SetScene(0, {{0, 200}});
  comp.StartScene('A', 0, -1, -1, 10, 'N');
  // Three ticks in one call bring the fade to 3 of 10, so 200 gives 60 and 7 ticks remain.
  Frame(3);
  EXPECT_EQ(comp.SceneState(0).FadeRemaining, 7);
  EXPECT_EQ(out[0], 60);
}

TEST_F(SceneFadeTest, HeldBusyOrIdleCyclesComposeNothingAndFreezeTheFade) {
  SetScene(0, {{0, 200}});
  comp.StartScene('A', 0, -1, -1, 10, 'N');
  // The filler pattern shows up any write: a refused cycle must leave the caller's buffer as it
  // was.
  std::memset(out, 0xAB, sizeof(out));
  comp.OutputHold = true;
  EXPECT_FALSE(comp.ComposeFrame(out, 1));
  comp.OutputHold = false;
  comp.OutputBusy = true;
  EXPECT_FALSE(comp.ComposeFrame(out, 1));
  comp.OutputBusy = false;
  // Zero or negative elapsed ticks count as no cycle; a negative count must not wind the fade
  // back.
  EXPECT_FALSE(comp.ComposeFrame(out, 0));
  EXPECT_FALSE(comp.ComposeFrame(out, -2));
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(comp.SceneState(0).FadeRemaining, 10);
}

TEST_F(SceneFadeTest, NegativeFadeActsAsACut) {
  SetScene(0, {{0, 200}});
  comp.StartScene('A', 0, -1, -1, -5, 'N');
  Frame();
  EXPECT_EQ(out[0], 200);
  EXPECT_TRUE(comp.FadesIdle());
}

TEST_F(SceneFadeTest, FadesIdleWatchesEveryScenePart) {
  comp.SetChasePartCount(3);
  SetScene(0, {{0, 200}});
  comp.StartScene('E', 0, -1, -1, 2, 'N');
  // A started fade counts as running before its first frame; with two ticks it is still running
  // after one and idle after the second.
  EXPECT_FALSE(comp.FadesIdle());
  Frame();
  EXPECT_FALSE(comp.FadesIdle());
  Frame();
  EXPECT_TRUE(comp.FadesIdle());
}

// A settled part is not composed again until something it is composed from changes. Each
// change below comes after frames in which part A rested on scene 0 (channel 0 at 100).
TEST_F(SceneFadeTest, ASettledPartTakesEachChangeInTheNextFrames) {
  SetScene(0, {{0, 100}});
  SetScene(1, {{0, 200}});
  LevelFrame edited{};
  edited[0] = 33;
  struct Case {
    const char* name;
    uint8_t attribute;  // of channel 0 while the part rests
    std::function<void(Composition&)> change;
    // Ticks composed after the change, before channel 0 is compared with the level.
    int frames;
    int level;
  } cases[] = {
      {"cut", AttrCrossfade, [](Composition& c) { c.StartScene('A', 1, -1, -1, 0, 'N'); }, 1, 200},
      {"fade, a quarter in", AttrCrossfade,
       [](Composition& c) { c.StartScene('A', 1, -1, -1, 4, 'N'); }, 1, 125},
      {"fade, done", AttrCrossfade,
       [](Composition& c) { c.StartScene('A', 1, -1, -1, 4, 'N'); }, 4, 200},
      {"scene editor levels", AttrCrossfade,
       [&](Composition& c) { c.SetSceneLevels('A', edited); }, 1, 33},
      {"blackout", AttrCrossfade, [](Composition& c) { c.Blackout(); }, 1, 0},
      {"channel no longer driven", AttrCrossfade,
       [&](Composition&) { data->Attributes.Attr[0] = 3; }, 1, 0},
      {"channel driven again", 3,
       [&](Composition&) { data->Attributes.Attr[0] = AttrCrossfade; }, 1, 100},
  };
  for (const Case& c : cases) {
    // The attributes live in the show data that the cases share, and one case leaves channel 0
    // undriven, so each pass sets its attribute again.
    data->Attributes.Attr[0] = c.attribute;
    // A composition of its own per case, so that no fade or settled look carries over.
    Composition resting(*data, 5);
    resting.StartScene('A', 0, -1, -1, 0, 'N');
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(resting.ComposeFrame(out, 1));
    // In the case that starts undriven, the part rests dark although its scene holds 100.
    ASSERT_EQ(out[0], c.attribute == AttrCrossfade ? 100 : 0) << c.name;
    c.change(resting);
    for (int i = 0; i < c.frames; ++i) ASSERT_TRUE(resting.ComposeFrame(out, 1));
    EXPECT_EQ(out[0], c.level) << c.name;
  }
}

// Channel attributes: one fade from dark to a look, read at a quarter.
class AttributeTest : public CompositionTest {
 protected:
  // One tick of a four-tick fade from dark gives a weight of 0.25, so a plain channel at 200 reads
  // 50.
  void FadeToQuarter(std::initializer_list<std::pair<int, int>> look) {
    SetScene(0, look);
    comp.StartScene('A', 0, -1, -1, 4, 'N');
    Frame();
  }
};

TEST_F(AttributeTest, CutChannelsJumpToTheTarget) {
  data->Attributes.Attr[3] = AttrCut;
  // Channel 2 is the control: it fades to 50 in the same frame in which the cut channel is already
  // at 200.
  FadeToQuarter({{2, 200}, {3, 200}});
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(out[3], 200);
}

TEST_F(AttributeTest, Bit16PairsFadeAsOneSixteenBitValue) {
  data->Attributes.Attr[10] = AttrBit16;
  data->Attributes.Attr[11] = AttrBit16Low;
  FadeToQuarter({{10, 0xFF}, {11, 0x00}, {12, 0xFF}});
  // 0.25 * 0xFF00 = 0x3FC0: the low byte carries what a byte-wise fade would lose.
  EXPECT_EQ(out[10], 0x3F);
  EXPECT_EQ(out[11], 0xC0);
  EXPECT_EQ(out[12], 63);  // the channel after the pair is a plain Crossfade channel again
}

// A 16-bit attribute on channel 511 has no following channel for its low byte, so the channel
// fades alone: a quarter of 200 is 50.
TEST_F(AttributeTest, UnknownAttributesAreNotDrivenAndTheLastChannelCannotPair) {
  data->Attributes.Attr[5] = 3;
  data->Attributes.Attr[6] = AttrBit16Low;  // a low byte with no pair before it
  data->Attributes.Attr[511] = AttrBit16;
  FadeToQuarter({{5, 200}, {6, 200}, {511, 200}});
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[511], 50);
}

// The pair is merged as two separate bytes: 0x12FF from part A and 0x2000 from part D give 0x20FF,
// a value that neither part sent.
TEST_F(CompositionTest, TwoPartsOnOneChannelMergeHighestTakesByteByByte) {
  data->Attributes.Attr[20] = AttrBit16;
  SetScene(0, {{0, 90}, {20, 0x12}, {21, 0xFF}});
  SetScene(1, {{0, 140}, {20, 0x20}, {21, 0x00}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  comp.StartScene('D', 1, -1, -1, 0, 'N');
  Frame();
  EXPECT_EQ(out[0], 140);
  EXPECT_EQ(out[20], 0x20);  // from part D
  EXPECT_EQ(out[21], 0xFF);  // from part A
}

}  // namespace
}  // namespace qzt::testkit
