/*
 * Runs chases through the composition frame by frame and checks the step state together with the
 * level that comes out on the channels. A test stores scenes and a chase, starts the chase on a
 * part and then advances frames; starting loads the first step at once, while output, stops and
 * blackouts show in the next frame. Because each scene has its own level on channel 0, the output
 * tells which step is really shown. A part whose Chase is -1 is free.
 */
#include <vector>

#include "CompositionFixture.h"

namespace qzt::testkit {
namespace {

// Scenes 0..3 light channel 0 at 10, 20, 30, 40 so the output names the step shown.
class ChaseTest : public CompositionTest {
 protected:
  void SetUp() override {
    for (int s = 0; s < 4; ++s) SetScene(s, {{0, 10 * (s + 1)}});
  }
  // The defaults advance one step per tick with no crossfade and no part fade, so a test names
  // only the times it is about. Chase -1 stops the part.
  void Start(int chase, int32_t mode, int stepTicks = 1, int crossTicks = 0, int partFade = 0,
             char part = 'A') {
    comp.StartChase(part, chase, partFade, 'N', stepTicks, crossTicks, 'N', mode);
  }
  const ChasePart& A() const { return comp.ChaseState(0); }
};

TEST_F(ChaseTest, PartsDAndERefuseChasesUnlessExtended) {
  // Parts map to indices from A = 0, so a count of 3 admits A to C. A start on D or E is then
  // ignored and leaves its part free.
  SetChase(0, {0, 1});
  comp.SetChasePartCount(3);
  Start(0, 0, 1, 0, 0, 'D');
  Start(0, 0, 1, 0, 0, 'E');
  EXPECT_EQ(comp.ChaseState(3).Chase, -1);
  EXPECT_EQ(comp.ChaseState(4).Chase, -1);
  comp.SetChasePartCount(5);
  Start(0, 0, 1, 0, 0, 'E');
  EXPECT_EQ(comp.ChaseState(4).Chase, 0);
}

struct AdvanceCase {
  // The first entry of steps is the step right after the start, before any frame.
  const char* name;
  int32_t mode;
  std::vector<int> steps;  // step after each frame; -1 = part freed
};

TEST_F(ChaseTest, AdvanceByDirectionAndRepetition) {
  const AdvanceCase cases[] = {
      {"forward loop", 0, {0, 1, 2, 0, 1}},
      {"forward once", ChaseOnce, {0, 1, 2, -1}},
      {"forward hold", ChaseHold, {0, 1, 2, 2, 2}},
      {"reverse loop", ChaseReverse, {2, 1, 0, 2, 1}},
      {"reverse once", ChaseReverse | ChaseOnce, {2, 1, 0, -1}},
      {"reverse hold", ChaseReverse | ChaseHold, {2, 1, 0, 0, 0}},
  };
  // Step n plays scene n here, so the expected level is 10 * (n + 1).
  SetChase(5, {0, 1, 2});
  for (const AdvanceCase& c : cases) {
    Start(5, c.mode);
    EXPECT_EQ(A().Step, c.steps[0]) << c.name;
    for (size_t i = 1; i < c.steps.size(); ++i) {
      Frame();
      if (c.steps[i] == -1) {
        EXPECT_EQ(A().Chase, -1) << c.name << " frame " << i;
      } else {
        EXPECT_EQ(A().Step, c.steps[i]) << c.name << " frame " << i;
        EXPECT_EQ(out[0], 10 * (c.steps[i] + 1)) << c.name << " frame " << i;
      }
    }
    // Frees the part for the next case; the blackout takes effect only with the frame after it.
    comp.Blackout();
    Frame();
  }
}

// The count must be limited when the chase starts, since a reverse chase begins at its last step
// and 255 would index past the record. Only the last slot holds scene 3, so a level of 40 proves
// that this slot was reached.
TEST_F(ChaseTest, DamagedStepCountPlaysOnlyTheStepsTheRecordHolds) {
  ChaseRecord& c = data->Chases.Records[7];
  c.StepCount = 255;
  for (int16_t& step : c.Steps) step = 0;
  c.Steps[kChaseStepsMax - 1] = 3;
  Start(7, ChaseReverse);
  EXPECT_EQ(A().StepCount, kChaseStepsMax);
  EXPECT_EQ(A().Step, kChaseStepsMax - 1);
  comp.Blackout();
  Frame();
  Start(7, 0);
  Frames(kChaseStepsMax - 1);
  EXPECT_EQ(A().Step, kChaseStepsMax - 1);
  EXPECT_EQ(out[0], 40);
  Frame();  // past the last step the chase begins again
  EXPECT_EQ(A().Step, 0);
  EXPECT_EQ(out[0], 10);
}

TEST_F(ChaseTest, OnceChaseShowsItsLastStepForAFullStepTime) {
  SetChase(0, {0, 1});
  Start(0, ChaseOnce, 3);
  // Step 1 comes with frame 3 and lasts three ticks, so frame 6 frees the part and the output is
  // read as dark after frame 7.
  Frames(3);
  EXPECT_EQ(out[0], 20);
  Frames(2);
  EXPECT_EQ(out[0], 20);
  Frame();
  EXPECT_EQ(A().Chase, -1);
  Frame();
  EXPECT_EQ(out[0], 0);
}

TEST_F(ChaseTest, HoldShowsTheLastStepFullyAfterItIsReached) {
  SetChase(0, {0, 1});
  Start(0, ChaseHold, 2, 2);
  Frames(2);  // step 1 loaded, crossfade begins
  EXPECT_EQ(A().StepInWeight, 0);
  Frames(2);  // held: steps done reaches the step count
  EXPECT_EQ(A().StepsDone, 2);
  EXPECT_EQ(A().StepOutWeight, 0);
  EXPECT_EQ(A().StepInWeight, 255);
  EXPECT_EQ(out[0], 20);
}

// A step time of 0 means no advance at all, not an advance in each frame. Other tests use it to
// keep a chase on its first step.
TEST_F(ChaseTest, StepTimeZeroNeverAdvances) {
  SetChase(0, {0, 1, 2});
  Start(0, 0, 0);
  Frames(20);
  EXPECT_EQ(A().Step, 0);
  EXPECT_EQ(out[0], 10);
}

TEST_F(ChaseTest, ElapsedTicksStepTheChaseTickByTick) {
  SetChase(0, {0, 1, 2});
  Start(0, 0, 1);
  // One frame that carries three ticks takes three steps, 0 to 1 to 2 and back to 0, instead of
  // one.
  Frame(3);
  EXPECT_EQ(A().StepsDone, 3);
  EXPECT_EQ(A().Step, 0);
  Start(0, 0, 2);
  // With two ticks per step, the second tick loads step 1 and sets the countdown to 2 again; the
  // third leaves it at 1.
  Frame(3);
  EXPECT_EQ(A().Step, 1);
  EXPECT_EQ(A().StepCountdown, 1);
}

TEST_F(ChaseTest, RandomRedrawsOnceWhenItHitsTheCurrentStep) {
  // The start itself draws the first value, so drawn is 3 after one frame with a redraw. A single
  // redraw bounds the work per step, at the price that a step may follow itself.
  ScriptedRandom random{1, /*advance*/ 1, 0, /*advance*/ 1, /*advance*/ 1, 1};
  comp.SetRandomSource(&random);
  SetChase(0, {0, 1});
  Start(0, ChaseRandom);
  EXPECT_EQ(A().Step, 1);
  Frame();  // draws 1 = current, redraws 0
  EXPECT_EQ(A().Step, 0);
  EXPECT_EQ(random.drawn, 3);
  Frame();  // draws 1, differs: no redraw
  EXPECT_EQ(A().Step, 1);
  EXPECT_EQ(random.drawn, 4);
  Frame();  // draws 1 = current, then 1 again: the second draw stands
  EXPECT_EQ(A().Step, 1);
  EXPECT_EQ(random.drawn, 6);
  EXPECT_EQ(out[0], 20);
}

TEST_F(ChaseTest, RandomOnceStopsAfterEveryStepCountWasShown) {
  ScriptedRandom random{0, 1, 0};
  comp.SetRandomSource(&random);
  SetChase(0, {0, 1});
  // In random order no index marks the end, so the number of steps done decides. The run stops
  // before a third draw, which leaves the last scripted value unused.
  Start(0, ChaseRandom | ChaseOnce);
  Frame();
  EXPECT_EQ(A().Step, 1);
  Frame();
  EXPECT_EQ(A().Chase, -1);
  EXPECT_EQ(random.drawn, 2);
}

TEST_F(ChaseTest, StepCrossfadeLeavesTheOldTargetWhenStepAndCrossTimesMatch) {
  SetChase(0, {0, 1});
  Start(0, 0, 4, 4);
  Frames(4);  // step 1 loaded with a full crossfade ahead
  EXPECT_EQ(out[0], 10);
  // Two of four ticks lie halfway between the targets 10 and 20.
  Frames(2);
  EXPECT_EQ(out[0], 15);
}

TEST_F(ChaseTest, StepCrossfadeLeavesThePartOutputWhenTimesDiffer) {
  SetChase(0, {0, 1, 2});
  // Starting the new fade from step 0's target would make the output jump from 2 to 10.
  Start(0, 0, 2, 4);  // the crossfade is never finished when the next step comes
  Frames(2);          // step 1 fades in from what the last frame showed: 10 / 4 = 2
  EXPECT_EQ(A().Step, 1);
  EXPECT_EQ(out[0], 2);
  Frames(2);  // step 2 fades in from 2 + (20 - 2) / 4 = 6
  EXPECT_EQ(A().Step, 2);
  EXPECT_EQ(A().PartFrom[0], 6);
  EXPECT_EQ(A().PartTo[0], 30);
}

TEST_F(ChaseTest, StepsThatAreNoSceneKeepTheLook) {
  // The step that names no scene still takes its time and counts as done; only the target stays as
  // it was.
  SetChase(0, {0, -1, 2});
  Start(0, 0, 1);
  Frame();
  EXPECT_EQ(A().Step, 1);
  EXPECT_EQ(A().StepsDone, 1);
  EXPECT_EQ(out[0], 10);
}

TEST_F(ChaseTest, EmptyChaseStopsComposingThePart) {
  SetChase(0, {0});
  Start(0, 0, 0);
  Frame();
  EXPECT_EQ(out[0], 10);
  Start(7, 0);  // chase 7 has no steps
  // A part still composing would keep light during this 50-tick fade and FadesIdle would be false.
  // One frame is enough for both checks because the empty chase left nothing to fade.
  Start(-1, 0, 0, 0, 50);
  Frame();
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(comp.FadesIdle());
}

TEST_F(ChaseTest, PartFadeInFollowsThePartCurve) {
  SetScene(0, {{0, 200}, {1, 200}});
  data->Attributes.Attr[1] = AttrCut;
  SetChase(0, {0});
  comp.StartChase('B', 0, 4, 'S', 0, 0, 'N', 0);
  Frames(2);
  // Two of four ticks give half of 255, cut to 127. Channel 0 then shows 200 * 127 / 255, about
  // 100.
  EXPECT_EQ(comp.ChaseState(1).PartLevel, 127);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[1], 200);  // Cut channels ignore the part fade
  EXPECT_FALSE(comp.FadesIdle());
  Frames(2);
  EXPECT_TRUE(comp.FadesIdle());
  EXPECT_EQ(out[0], 200);
}

TEST_F(ChaseTest, StopWithFadeZeroIsDarkInTheNextFrameAndFreesThePart) {
  SetChase(0, {3});
  Start(0, 0, 0);
  Frame();
  EXPECT_EQ(out[0], 40);
  Start(-1, 0);
  // The stop is only noted here; the next frame composes darkness and frees the part.
  EXPECT_EQ(A().Chase, 0);
  Frame();
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(A().Chase, -1);
  Start(-1, 0);  // stopping a free part changes nothing
  EXPECT_EQ(A().Chase, -1);
}

TEST_F(ChaseTest, StopWithFadeFadesOutAlongTheCurve) {
  SetScene(0, {{0, 200}});
  SetChase(0, {0});
  Start(0, 0, 0);
  Frame();
  comp.StartChase('A', -1, 4, 'N', 0, 0, 'N', 0);
  Frames(2);
  // Half of the fade is left, so 200 shows as 100. The part stays in use until the fade ends and
  // counts as a running fade.
  EXPECT_EQ(out[0], 100);
  EXPECT_FALSE(comp.FadesIdle());
  Frames(2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(A().Chase, -1);
}

TEST_F(ChaseTest, BlackoutDarkensEverythingAndFreesChasesInTheNextFrame) {
  SetChase(0, {0, 1});
  SetScene(2, {{1, 99}});
  comp.StartScene('A', 2, -1, -1, 30, 'N');
  Start(0, 0, 5, 0, 30, 'C');
  const uint8_t remote[] = {77};
  comp.WriteRemoteLevels(300, remote, 1);
  // Ten ticks leave the 30-tick part fade of the chase unfinished, so the blackout has to end a
  // fade under way as well as clear a scene, a chase and a remote level.
  Frames(10);
  comp.Blackout();
  Frame();
  for (int ch = 0; ch < kChannels; ++ch) ASSERT_EQ(out[ch], 0) << ch;
  EXPECT_EQ(comp.ChaseState(2).Chase, -1);
  EXPECT_EQ(comp.SceneState(0).Scene1, -1);
  EXPECT_TRUE(comp.FadesIdle());
}

}  // namespace
}  // namespace qzt::testkit
