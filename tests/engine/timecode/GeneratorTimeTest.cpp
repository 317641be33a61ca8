// The generator's position from a time the runner sets: always split into the generator's own
// 30 frames a second, whatever rate the screens show times in.
#include <gtest/gtest.h>

#include "TimecodeRunFixture.h"

namespace qzt {
namespace {

class GeneratorTimeTest : public ::testing::Test, public TimecodeRunFixture {};

TEST_F(GeneratorTimeTest, StartFrameIsTheGeneratorsOwnAtEveryTimeUnit) {
  struct Case {
    uint32_t centiseconds;
    TimecodeDigits digits;
  } cases[] = {
      {196, {0, 0, 1, 29}},  // at 25 fps this would be frame 24: 0.16 s early at 30 fps
      {150, {0, 0, 1, 15}},
      {199, {0, 0, 2, 0}},   // .99 s: the next second, never frame 30
      {8639999, {0, 0, 0, 0}},
  };
  unit.Initialise(TimeCodeSmpte);
  for (int timeUnit = 0; timeUnit <= 3; ++timeUnit) {
    for (const Case& c : cases) {
      const TimecodeView view = engine.WithLock([&](Composition&) {
        unit.SetTimeUnit(timeUnit);
        unit.SetGeneratorTime(c.centiseconds);
        return unit.View();
      });
      EXPECT_EQ(view.Generator, c.digits) << "time unit " << timeUnit << ", t " << c.centiseconds;
    }
  }
}

}  // namespace
}  // namespace qzt
