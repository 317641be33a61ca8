#pragma once
// Fade curves shared by scene fades, chase step crossfades and chase part fades.
#include <cstdint>

namespace qzt {

// 'N' normal, 'A' A-curve, 'C' C-curve, 'S' S-curve, 'O' overlap; any other code plays as 'N'.
using CurveCode = char;

// Value of curve `code` at progress x (0..1).
double CurveValue(double x, CurveCode code);

struct CrossfadeWeights {
  double Out;  // weight of the look being left
  double In;   // weight of the look being entered
};

// Weights of a crossfade at progress x. Every curve but 'O' keeps Out + In = 1;
// 'O' lets both looks stay high through the middle of the fade.
CrossfadeWeights FadeWeights(double x, CurveCode code);

// Level of a look fading out along `code` at progress x (the Out weight above).
double FadeOutLevel(double x, CurveCode code);

}  // namespace qzt
