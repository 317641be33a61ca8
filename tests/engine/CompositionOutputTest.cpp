/*
 * Checks how a composed frame is built up: scenes, chases, input and remote levels merge into
 * control channels by highest level, the patch lets outputs read those channels, the recorder's
 * levels join per output, and limits cap the result. Sources are set through the composition or
 * the show data, and nothing reaches the output buffer until a frame is composed. The earlier
 * tests share the fixture's setup; the last one builds a fresh resting show per case, because it
 * is about changes that follow settled frames.
 */
#include <functional>

#include "CompositionFixture.h"

namespace qzt::testkit {
namespace {

using OutputTest = CompositionTest;

TEST_F(OutputTest, PatchSpecialsAndFanOut) {
  SetScene(0, {{0, 255}, {7, 33}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  int16_t* patch = data->Patch.Effective;
  patch[0] = PatchUnpatched;
  patch[1] = PatchAlwaysOn;
  patch[2] = PatchCheckOn;
  // Outputs 3 and 4 both read control channel 7, and output 7 still reads it through the default
  // patch, so one level of 33 shows up three times.
  patch[3] = 7;
  patch[4] = 7;
  patch[5] = 700;  // names no channel
  // A number outside the channels on either side, like 700 or -50, leaves its output dark.
  patch[6] = -50;
  data->Patch.Stored[7] = PatchUnpatched;  // only the effective patch counts
  Frame();
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[3], 33);
  EXPECT_EQ(out[4], 33);
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 33);
  // Unpatching darkens the output alone; the control channel behind it keeps the scene's 255.
  EXPECT_EQ(comp.ControlLevels()[0], 255);
}

// Each channel is won by a different source: channel 0 by the input (150 over 100), channel 1 by
// the scene (100 over 50 and 20), channel 2 by the remote (200 over 100).
TEST_F(OutputTest, InputAndRemoteLevelsMergeHighestTakes) {
  SetScene(0, {{0, 100}, {1, 100}, {2, 100}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  uint8_t input[kChannels] = {};
  input[0] = 150;
  input[1] = 50;
  comp.TakeInput(input);
  const uint8_t remote[] = {20, 200};
  // The write starts at channel 1, so 20 lands on channel 1 and 200 on channel 2.
  comp.WriteRemoteLevels(1, remote, 2);
  Frame();
  EXPECT_EQ(out[0], 150);
  EXPECT_EQ(out[1], 100);
  EXPECT_EQ(out[2], 200);
  EXPECT_EQ(comp.ControlLevels()[2], 200);
  EXPECT_EQ(comp.InputLevels()[0], 150);
}

// Each capped output gets its 255 by a different route: 0 from the input, 1 from the remote, 2
// from the recorder, 3 from the patch special, 5 through a patch to channel 0. A cap applied
// before the recorder merge or the patch would let one of them through.
TEST_F(OutputTest, LimitsCapEverySourceAfterThePatch) {
  FakeRecorder recorder;
  comp.SetRecorder(&recorder);
  uint8_t input[kChannels] = {};
  input[0] = 255;
  comp.TakeInput(input);
  const uint8_t remote[] = {255};
  comp.WriteRemoteLevels(1, remote, 1);
  recorder.playback[2] = 255;
  data->Patch.Effective[3] = PatchAlwaysOn;
  data->Patch.Effective[5] = 0;  // output 6 takes control channel 1
  for (int o : {0, 1, 2, 3, 5}) data->Attributes.Limit[o] = 128;
  // A limit of 0 keeps the output dark even against a recorder level of 255.
  data->Attributes.Limit[4] = 0;
  recorder.playback[4] = 255;
  Frame();
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], 128);
  EXPECT_EQ(out[2], 128);
  EXPECT_EQ(out[3], 128);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[5], 128);
  EXPECT_EQ(comp.ControlLevels()[0], 255);  // the control channels are not limited
}

TEST_F(OutputTest, RecorderStepsOncePerComposedFrameAndMergesByOutputChannel) {
  FakeRecorder recorder;
  comp.SetRecorder(&recorder);
  // With output 9 unpatched, the 60 can come from nowhere but the recorder, which shows that its
  // levels are merged after the patch.
  data->Patch.Effective[9] = PatchUnpatched;
  recorder.playback[9] = 60;
  Frame(4);
  EXPECT_EQ(recorder.steps, 1);
  EXPECT_EQ(recorder.lastFrames, 4) << "the recorder covers the frame's ticks";
  EXPECT_EQ(out[9], 60);
  EXPECT_EQ(comp.RecorderLevels()[9], 60);
  comp.OutputHold = true;
  // A held cycle returns before the recorder is stepped, so playback does not run on while the
  // output is held.
  EXPECT_FALSE(comp.ComposeFrame(out, 1));
  EXPECT_EQ(recorder.steps, 1);

  comp.Blackout();  // the last played frame stays merged until a blackout
  comp.OutputHold = false;
  recorder.playback[9] = 0;
  Frame();
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(comp.RecorderLevels()[9], 0);
}

TEST_F(OutputTest, WithoutARecorderNothingIsMergedOrFed) {
  uint8_t input[kChannels] = {};
  input[3] = 9;
  comp.TakeInput(input);  // no recorder: only the input frame
  Frame();
  EXPECT_EQ(out[3], 9);
  FakeRecorder recorder;
  comp.SetRecorder(&recorder);
  // The frame is the same as before, but this recorder has not had it yet, so it is fed.
  comp.TakeInput(input);
  EXPECT_EQ(recorder.feeds, 1);
  EXPECT_EQ(recorder.lastInput[3], 9);
}

TEST_F(OutputTest, TheRecorderHoldsTheLastInputFrame) {
  uint8_t input[kChannels] = {};
  input[3] = 9;
  comp.TakeInput(input);
  FakeRecorder first, second;
  comp.SetRecorder(&first);
  // The composition already holds the 9 from before the recorder was attached. The recorder still
  // gets the first 9 and then the first 40; the repeats are skipped, which makes two feeds.
  for (const int level : {9, 9, 40, 40}) {
    input[3] = static_cast<uint8_t>(level);
    comp.TakeInput(input);
    EXPECT_EQ(first.lastInput[3], level);
  }
  EXPECT_EQ(first.feeds, 2) << "a frame the recorder holds is not fed again";
  comp.SetRecorder(&second);  // attached later: fed the same frame at the next hand-over
  comp.TakeInput(input);
  EXPECT_EQ(second.feeds, 1);
  EXPECT_EQ(second.lastInput[3], 40);
}

TEST_F(OutputTest, RemoteLevelWritesStayInsideTheUniverse) {
  const uint8_t levels[] = {1, 2, 3};
  // Channel 512 does not exist, so the third value is dropped.
  comp.WriteRemoteLevels(510, levels, 3);
  EXPECT_EQ(comp.RemoteLevels()[510], 1);
  EXPECT_EQ(comp.RemoteLevels()[511], 2);
  // Values keep their offset from the start channel: the 1 falls before channel 0 and is dropped,
  // 2 lands on channel 0 and 3 on channel 1.
  comp.WriteRemoteLevels(-1, levels, 3);
  EXPECT_EQ(comp.RemoteLevels()[0], 2);
  EXPECT_EQ(comp.RemoteLevels()[1], 3);

  // The last channel is included and the list repeats to fill the range, so 100 to 104 get 1, 2,
  // 1, 2, 1 and 105 stays 0.
  comp.FillRemoteLevels(100, 104, levels, 2);
  const uint8_t expected[] = {1, 2, 1, 2, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(comp.RemoteLevels()[100 + i], expected[i]);
  EXPECT_EQ(comp.RemoteLevels()[105], 0);
  // An end beyond the universe is cut to channel 511.
  comp.FillRemoteLevels(500, 9999, levels, 1);
  EXPECT_EQ(comp.RemoteLevels()[511], 1);
  comp.FillRemoteLevels(0, 10, levels, 0);  // an empty list changes nothing
  EXPECT_EQ(comp.RemoteLevels()[0], 2);
}


// The control levels and their patch are worked out again only when something they come
// from changed. Each change below comes after frames in which nothing changed: part A on
// scene 0 (channel 0 at 100), input channel 1 at 50, remote channel 2 at 70, a chase on
// part D holding scene 2 (channel 3 at 120).
struct RestingShow {
  RestingShow() {
    data->Scenes.Slots[0].Levels[0] = 100;
    data->Scenes.Slots[1].Levels[0] = 200;
    data->Scenes.Slots[2].Levels[3] = 120;
    for (int chase : {0, 1}) {
      data->Chases.Records[chase].StepCount = 1;
      // A step holds a scene slot index: chase 0 plays slot 1 (channel 0 at 200) and chase 1 plays
      // slot 2 (channel 3 at 120).
      data->Chases.Records[chase].Steps[0] = static_cast<int16_t>(chase + 1);
    }
    comp.SetRecorder(&recorder);
    input[1] = 50;
    comp.TakeInput(input);
    const uint8_t remote = 70;
    comp.WriteRemoteLevels(2, &remote, 1);
    comp.StartScene('A', 0, -1, -1, 0, 'N');
    comp.StartChase('D', 1, 0, 'N', 1000, 0, 'N', 0);
  }
  // Must stay declared before the composition, whose initializer binds to this data.
  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
  Composition comp{*data, 5};
  FakeRecorder recorder;
  uint8_t input[kChannels] = {};
};

TEST(OutputRestTest, EachChangeAfterRestingFramesShowsInTheNextFrame) {
  struct Case {
    const char* name;
    std::function<void(RestingShow&)> change;
    int channel;
    int level;
  } cases[] = {
      {"input rises", [](RestingShow& s) { s.input[1] = 80; }, 1, 80},
      {"input drops", [](RestingShow& s) { s.input[1] = 0; }, 1, 0},
      {"remote write",
       [](RestingShow& s) {
         const uint8_t level = 90;
         s.comp.WriteRemoteLevels(2, &level, 1);
       },
       2, 90},
      {"remote fill",
       [](RestingShow& s) {
         // 5 is below the 70 already there, so it shows only if a fill replaces the old remote
         // level instead of merging with it.
         const uint8_t level = 5;
         s.comp.FillRemoteLevels(2, 4, &level, 1);
       },
       2, 5},
      {"patched elsewhere", [](RestingShow& s) { s.data->Patch.Effective[5] = 0; }, 5, 100},
      {"unpatched", [](RestingShow& s) { s.data->Patch.Effective[0] = PatchUnpatched; }, 0, 0},
      {"always on", [](RestingShow& s) { s.data->Patch.Effective[7] = PatchAlwaysOn; }, 7, 255},
      {"limit", [](RestingShow& s) { s.data->Attributes.Limit[0] = 40; }, 0, 40},
      {"recorder plays", [](RestingShow& s) { s.recorder.playback[6] = 77; }, 6, 77},
      {"scene cut", [](RestingShow& s) { s.comp.StartScene('A', 1, -1, -1, 0, 'N'); }, 0, 200},
      {"scene editor levels",
       [](RestingShow& s) {
         LevelFrame edited{};
         edited[0] = 33;
         s.comp.SetSceneLevels('A', edited);
       },
       0, 33},
      {"blackout clears the remote levels", [](RestingShow& s) { s.comp.Blackout(); }, 2, 0},
      {"chase starts on B",
       [](RestingShow& s) { s.comp.StartChase('B', 0, 0, 'N', 1000, 0, 'N', 0); }, 0, 200},
      {"chase on D stopped at once",
       [](RestingShow& s) { s.comp.StartChase('D', -1, 0, 'N', 0, 0, 'N', 0); }, 3, 0},
      {"extended chase parts off", [](RestingShow& s) { s.comp.SetChasePartCount(3); }, 3, 0},
  };
  // A new show per case keeps one change from leaking into the next.
  for (const Case& c : cases) {
    RestingShow show;
    uint8_t out[kChannels] = {};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(show.comp.ComposeFrame(out, 1));
      show.comp.TakeInput(show.input);  // handed over every frame, changed or not
    }
    // These pin the resting levels, so a later mismatch can be blamed on the change.
    ASSERT_EQ(out[0], 100);
    ASSERT_EQ(out[1], 50);
    ASSERT_EQ(out[2], 70);
    ASSERT_EQ(out[3], 120);
    c.change(show);
    // The input cases alter nothing but the show's own array; this call carries the change to the
    // composition.
    show.comp.TakeInput(show.input);
    // The first frame shows that the change is noticed, the second that the new level stays once
    // things rest again.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(show.comp.ComposeFrame(out, 1));
      EXPECT_EQ(out[c.channel], c.level) << c.name << ", frame " << i + 1;
      EXPECT_EQ(show.comp.OutputLevels()[c.channel], c.level) << c.name;
    }
  }
}

}  // namespace
}  // namespace qzt::testkit
