/*
 * Checks the crossfade curves by value: the single curve, the pair of weights for the outgoing and
 * incoming side, and the level of a fade-out. The first test fixes CurveValue with literal
 * numbers. The later ones partly compare FadeWeights and FadeOutLevel with CurveValue, so they are
 * only as good as that first test.
 */
#include "engine/Curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qzt {
namespace {

struct CurveCase {
  CurveCode code;
  double x;
  double value;
};

TEST(CurveValueTest, EveryCodeAtStartMiddleAndEnd) {
  // About 0.740. Halfway through, 'C' and 'O' are near three quarters, while 'A', the mirror of
  // 'C', is at about 0.260.
  const double c50 = std::log10(5.5);
  const CurveCase cases[] = {
      {'N', 0.0, 0.0}, {'N', 0.25, 0.25}, {'N', 1.0, 1.0},
      {'C', 0.0, 0.0}, {'C', 0.5, c50},   {'C', 1.0, 1.0},
      {'O', 0.5, c50}, {'O', 1.0, 1.0},
      {'A', 0.0, 0.0}, {'A', 0.5, 1.0 - c50}, {'A', 1.0, 1.0},
      {'S', 0.0, 0.0}, {'S', 0.5, 0.5},   {'S', 1.0, 1.0},
      {'Z', 0.3, 0.3},  // unknown codes play as 'N'
  };
  for (const CurveCase& c : cases) {
    EXPECT_NEAR(CurveValue(c.x, c.code), c.value, 1e-12) << c.code << " at " << c.x;
  }
}

TEST(FadeWeightsTest, AllCurvesButOverlapSumToOne) {
  // 'O' is left out because its weights at 0.5 add up to about 1.48.
  for (CurveCode code : {'N', 'A', 'C', 'S', '?'}) {
    for (double x : {0.0, 0.1, 0.5, 0.77, 1.0}) {
      const CrossfadeWeights w = FadeWeights(x, code);
      EXPECT_NEAR(w.Out + w.In, 1.0, 1e-12) << code << " at " << x;
      EXPECT_NEAR(w.In, CurveValue(x, code), 1e-12);
    }
  }
}

TEST(FadeWeightsTest, OverlapKeepsBothLooksHighMidFade) {
  const CrossfadeWeights w = FadeWeights(0.5, 'O');
  EXPECT_NEAR(w.Out, std::log10(5.5), 1e-12);
  EXPECT_NEAR(w.In, std::log10(5.5), 1e-12);
  // Still a full fade: all out at the start, all in at the end.
  EXPECT_NEAR(FadeWeights(0.0, 'O').Out, 1.0, 1e-12);
  EXPECT_NEAR(FadeWeights(1.0, 'O').Out, 0.0, 1e-12);
  EXPECT_NEAR(FadeWeights(1.0, 'O').In, 1.0, 1e-12);
}

TEST(FadeOutLevelTest, OverlapFadesOutAlongTheACurveAndUnknownLinearly) {
  // 'O' must not use its own rising curve here: at 0.5 that would leave 0.260, where 1 - 'A'
  // leaves 0.740.
  EXPECT_NEAR(FadeOutLevel(0.3, 'O'), 1.0 - CurveValue(0.3, 'A'), 1e-12);
  EXPECT_NEAR(FadeOutLevel(0.3, 'x'), 0.7, 1e-12);
  EXPECT_NEAR(FadeOutLevel(0.3, 'C'), 1.0 - CurveValue(0.3, 'C'), 1e-12);
}

}  // namespace
}  // namespace qzt
