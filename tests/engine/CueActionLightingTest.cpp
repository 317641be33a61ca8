// Scene, chase and chase-fade cues reach the composition with every parameter in place.
#include "CueActionFixture.h"

namespace qzt::testkit {
namespace {

// Packs a scene cue the way the fired line is read: part letter in byte 0, fade in bytes 1 to 4,
// curve in byte 5, then three 16-bit scene slots at 6, 8 and 10. A slot of -1 passes through the
// unsigned cast as 0xFFFF and has to come back as -1.
Bytes SceneParam(char part, int32_t fade, char curve, int16_t s1, int16_t s2, int16_t s3) {
  Bytes p(kCueParamWidth, 0);
  p[0] = static_cast<uint8_t>(part);
  SetParamU32(p.data() + 1, static_cast<uint32_t>(fade));
  p[5] = static_cast<uint8_t>(curve);
  SetParamU16(p.data() + 6, static_cast<uint16_t>(s1));
  SetParamU16(p.data() + 8, static_cast<uint16_t>(s2));
  SetParamU16(p.data() + 10, static_cast<uint16_t>(s3));
  return p;
}

// Shares the first six bytes with SceneParam, then holds the chase index, step time, cross time,
// step curve and mode bits. The times are unsigned 16-bit values, so 40000 fits here although it
// would not fit an int16_t.
Bytes ChaseParam(char part, int32_t fade, char curve, int16_t chase, uint16_t step,
                 uint16_t cross, char stepCurve, uint8_t mode) {
  Bytes p(kCueParamWidth, 0);
  p[0] = static_cast<uint8_t>(part);
  SetParamU32(p.data() + 1, static_cast<uint32_t>(fade));
  p[5] = static_cast<uint8_t>(curve);
  SetParamU16(p.data() + 6, static_cast<uint16_t>(chase));
  SetParamU16(p.data() + 8, step);
  SetParamU16(p.data() + 10, cross);
  p[12] = static_cast<uint8_t>(stepCurve);
  p[13] = mode;
  return p;
}

class CueActionLightingTest : public CueActionTest {
 protected:
  // Cues name zero-based slots, while Number is one higher. Slots 4 and 6 both light channel 0, at
  // 200 and 100, so a composition that adds them or lets the last one win gives a different result
  // from one that takes the highest.
  void SetUp() override {
    for (int slot : {4, 5, 6}) show->Scenes.Slots[slot].Number = static_cast<int16_t>(slot + 1);
    show->Scenes.Slots[4].Levels[0] = 200;
    show->Scenes.Slots[5].Levels[1] = 150;
    show->Scenes.Slots[6].Levels[0] = 100;
    show->Scenes.Slots[6].Levels[2] = 50;
    // The steps point at slots 4 and 6. Step 0 therefore shows 200 on channel 0, and step 1 is the
    // one that puts 50 on channel 2.
    ChaseRecord& chase = show->Chases.Records[3];
    chase.StepCount = 2;
    chase.Steps[0] = 4;
    chase.Steps[1] = 6;
  }
  uint8_t out[kChannels] = {};
};

TEST_F(CueActionLightingTest, SceneCueStartsThreeScenesOnItsPart) {
  Fire(CueTypeScene, SceneParam('B', 0, 'N', 4, 5, 6));
  ASSERT_TRUE(parts.ComposeFrame(out, 1));
  EXPECT_EQ(out[0], 200);  // highest of scenes 5 and 7
  EXPECT_EQ(out[1], 150);
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(parts.SceneState(1).Scene1, 4);
  EXPECT_EQ(parts.SceneState(1).Scene3, 6);

  // A fade beyond 16 bits and its curve arrive whole; -1 slots mean no scene.
  Fire(CueTypeScene, SceneParam('E', 100000, 'S', 5, -1, -1));
  const ScenePart& e = parts.SceneState(4);
  EXPECT_EQ(e.FadeTotal, 100000);
  EXPECT_EQ(e.Curve, 'S');
  EXPECT_EQ(e.Scene2, -1);
  EXPECT_EQ(e.PartTo[1], 150);
}

TEST_F(CueActionLightingTest, ChaseCueStartsTheChaseWithAllItsTimes) {
  Fire(CueTypeChase, ChaseParam('C', 70000, 'A', 3, 40000, 250, 'O', ChaseReverse | ChaseOnce));
  const ChasePart& c = parts.ChaseState(2);
  EXPECT_EQ(c.Chase, 3);
  EXPECT_EQ(c.Running, 1);
  EXPECT_EQ(c.Step, 1);  // reverse starts on the last step
  EXPECT_EQ(c.StepTime, 40000);
  EXPECT_EQ(c.CrossTime, 250);
  EXPECT_EQ(c.StepCurve, 'O');
  EXPECT_EQ(c.PartFadeTotal, 70000);
  EXPECT_EQ(c.PartCurve, 'A');
  EXPECT_EQ(c.Mode, ChaseReverse | ChaseOnce);
  // Step 1 plays slot 6, whose channel 2 is 50, so this proves the reversed start also chose the
  // matching levels.
  EXPECT_EQ(c.PartTo[2], 50);
}

TEST_F(CueActionLightingTest, ChaseFadeFadesTheChaseOutAndFreesThePart) {
  Fire(CueTypeChase, ChaseParam('A', 0, 'N', 3, 50, 0, 'N', 0));
  ASSERT_TRUE(parts.ComposeFrame(out, 1));
  EXPECT_EQ(out[0], 200);
  // A chase-fade cue reads its part, fade and curve from the same bytes as a scene cue, so
  // SceneParam serves here too.
  Fire(CueTypeChaseFade, SceneParam('A', 10, 'C', 0, 0, 0));
  const ChasePart& a = parts.ChaseState(0);
  EXPECT_EQ(a.Running, 0);
  EXPECT_EQ(a.PartFadeTotal, 10);
  EXPECT_EQ(a.PartCurve, 'C');
  // Ten ticks equal the whole fade, so this single frame completes it and releases the chase. The
  // reference taken above sees the change.
  ASSERT_TRUE(parts.ComposeFrame(out, 10));
  EXPECT_EQ(a.Chase, -1);
  EXPECT_EQ(out[0], 0);
}

TEST_F(CueActionLightingTest, ChaseCuesOnPartsDAndERequireExtendedParts) {
  Fire(CueTypeChase, ChaseParam('D', 0, 'N', 3, 50, 0, 'N', 0));
  EXPECT_EQ(parts.ChaseState(3).Chase, -1);
  parts.SetChasePartCount(5);
  Fire(CueTypeChase, ChaseParam('D', 0, 'N', 3, 50, 0, 'N', 0));
  EXPECT_EQ(parts.ChaseState(3).Chase, 3);
  // Shrinking the part count does not stop a chase that is already on part D; it stays running and
  // is merely out of reach of cues.
  parts.SetChasePartCount(3);
  Fire(CueTypeChaseFade, SceneParam('D', 5, 'N', 0, 0, 0));
  EXPECT_EQ(parts.ChaseState(3).Running, 1);  // not extended: the fade cue does nothing
}

}  // namespace
}  // namespace qzt::testkit
