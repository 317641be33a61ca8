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
  patch[3] = 7;
  patch[4] = 7;
  patch[5] = 700;  // names no channel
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
  EXPECT_EQ(comp.ControlLevels()[0], 255);
}

TEST_F(OutputTest, InputAndRemoteLevelsMergeHighestTakes) {
  SetScene(0, {{0, 100}, {1, 100}, {2, 100}});
  comp.StartScene('A', 0, -1, -1, 0, 'N');
  uint8_t input[kChannels] = {};
  input[0] = 150;
  input[1] = 50;
  comp.TakeInput(input);
  const uint8_t remote[] = {20, 200};
  comp.WriteRemoteLevels(1, remote, 2);
  Frame();
  EXPECT_EQ(out[0], 150);
  EXPECT_EQ(out[1], 100);
  EXPECT_EQ(out[2], 200);
  EXPECT_EQ(comp.ControlLevels()[2], 200);
  EXPECT_EQ(comp.InputLevels()[0], 150);
}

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
  data->Patch.Effective[9] = PatchUnpatched;
  recorder.playback[9] = 60;
  Frame(4);
  EXPECT_EQ(recorder.steps, 1);
  EXPECT_EQ(recorder.lastFrames, 4) << "the recorder covers the frame's ticks";
  EXPECT_EQ(out[9], 60);
  EXPECT_EQ(comp.RecorderLevels()[9], 60);
  comp.OutputHold = true;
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
  comp.TakeInput(input);
  EXPECT_EQ(recorder.feeds, 1);
  EXPECT_EQ(recorder.lastInput[3], 9);
}

TEST_F(OutputTest, RemoteLevelWritesStayInsideTheUniverse) {
  const uint8_t levels[] = {1, 2, 3};
  comp.WriteRemoteLevels(510, levels, 3);
  EXPECT_EQ(comp.RemoteLevels()[510], 1);
  EXPECT_EQ(comp.RemoteLevels()[511], 2);
  comp.WriteRemoteLevels(-1, levels, 3);
  EXPECT_EQ(comp.RemoteLevels()[0], 2);
  EXPECT_EQ(comp.RemoteLevels()[1], 3);

  comp.FillRemoteLevels(100, 104, levels, 2);
  const uint8_t expected[] = {1, 2, 1, 2, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(comp.RemoteLevels()[100 + i], expected[i]);
  EXPECT_EQ(comp.RemoteLevels()[105], 0);
  comp.FillRemoteLevels(500, 9999, levels, 1);
  EXPECT_EQ(comp.RemoteLevels()[511], 1);
  comp.FillRemoteLevels(0, 10, levels, 0);  // an empty list changes nothing
  EXPECT_EQ(comp.RemoteLevels()[0], 2);
}

}  // namespace
}  // namespace qzt::testkit
