#include "engine/Curve.h"

#include <cmath>
#include <numbers>

namespace qzt {

double CurveValue(double x, CurveCode code) {
  switch (code) {
    case 'C':
    case 'O':
      return std::log10(1.0 + 9.0 * x);
    case 'A':
      return 1.0 - std::log10(1.0 + 9.0 * (1.0 - x));
    case 'S':
      return (1.0 - std::cos(std::numbers::pi * x)) * 0.5;
    default:
      return x;
  }
}

double FadeOutLevel(double x, CurveCode code) {
  switch (code) {
    case 'A':
    case 'C':
    case 'S':
      return 1.0 - CurveValue(x, code);
    case 'O':
      // The look being left follows the A-curve, so both looks stay high mid-fade.
      return 1.0 - CurveValue(x, 'A');
    default:
      return 1.0 - x;
  }
}

CrossfadeWeights FadeWeights(double x, CurveCode code) {
  return {FadeOutLevel(x, code), CurveValue(x, code)};
}

}  // namespace qzt
