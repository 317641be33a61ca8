#include "screens/editors/SceneColorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qzt {
namespace {

uint8_t Cap(double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); }

RgbColor Blend(RgbColor a, RgbColor b, double w) {
  return {Cap(a.r * (1.0 - w) + b.r * w), Cap(a.g * (1.0 - w) + b.g * w), Cap(a.b * (1.0 - w) + b.b * w)};
}

// 0 at both ends of the strip, 1 in its middle.
double SymmetricWeight(double t) { return (1.0 + std::cos(2.0 * std::numbers::pi * (t - 0.5))) / 2.0; }

constexpr int kChannelCount = 512;

}  // namespace

RgbColor AdjustBrightness(RgbColor color, int amount) {
  const int a = std::clamp(amount, -255, 255);
  auto one = [a](uint8_t c) -> uint8_t {
    if (a < 0) return static_cast<uint8_t>(std::min(255, c * (255 + a) / 255));
    if (a > 0) return static_cast<uint8_t>(std::min(255, c + a * (255 - c) / 255));
    return c;
  };
  return {one(color.r), one(color.g), one(color.b)};
}

RgbColor GradationStrip(const GradationSettings& s, int x, int width) {
  const double t = width > 1 ? static_cast<double>(std::clamp(x, 0, width - 1)) / (width - 1) : 0.0;
  RgbColor c = s.left;
  switch (static_cast<GradationMode>(s.mode)) {
    case GradationMode::TwoColor:
      c = Blend(s.left, s.centre, t);
      break;
    case GradationMode::TwoColorSymmetric:
      c = Blend(s.left, s.centre, SymmetricWeight(t));
      break;
    case GradationMode::ThreeColor: {
      const bool leftHalf = x < (width - 1) / 2.0;
      c = Blend(leftHalf ? s.left : s.right, s.centre, SymmetricWeight(t));
      break;
    }
    default:
      break;
  }
  return AdjustBrightness(c, s.white);
}

RgbColor ColorFieldAt(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Hue 0..6 across the width: the six corners red, yellow, green, cyan, blue, magenta.
  const double h = 6.0 * std::clamp(x, 0, width - 1) / width;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 1; g = f; break;
    case 1: r = 1 - f; g = 1; break;
    case 2: g = 1; b = f; break;
    case 3: g = 1 - f; b = 1; break;
    case 4: r = f; b = 1; break;
    default: r = 1; b = 1 - f; break;
  }
  // The upper half mixes white in, the lower half darkens towards black.
  const double v = height > 1 ? static_cast<double>(std::clamp(y, 0, height - 1)) / (height - 1) : 0.5;
  auto shade = [v](double c) {
    return v <= 0.5 ? 255.0 * (1.0 - (1.0 - c) * (v * 2.0)) : 255.0 * c * (2.0 - v * 2.0);
  };
  return {Cap(std::lround(shade(r))), Cap(std::lround(shade(g))), Cap(std::lround(shade(b)))};
}

void ApplyPaletteColor(uint8_t* levels, int first, int last, int interval, bool bit16, RgbColor color) {
  if (interval <= 0) return;
  first = std::max(first, 0);
  last = std::min(last, kChannelCount - 1);
  for (int ch = first; ch <= last; ++ch) {
    const int k = (ch - first) % interval;
    if (bit16) {
      switch (k) {
        case 0: levels[ch] = color.r; break;
        case 2: levels[ch] = color.g; break;
        case 4: levels[ch] = color.b; break;
        case 1: case 3: case 5: levels[ch] = 0; break;
        default: break;
      }
    } else {
      switch (k) {
        case 0: levels[ch] = color.r; break;
        case 1: levels[ch] = color.g; break;
        case 2: levels[ch] = color.b; break;
        default: break;
      }
    }
  }
}

void ApplyGradation(uint8_t* levels, int first, int last, const GradationSettings& settings, int width) {
  first = std::max(first, 0);
  last = std::min(last, kChannelCount - 1);
  const int n = (last - first + 1) / 3;
  if (n < 2 || width < 1) return;
  for (int i = 0; i < n; ++i) {
    const int x = std::min(width - 1, i * width / (n - 1));
    const RgbColor c = GradationStrip(settings, x, width);
    uint8_t* fixture = levels + first + 3 * i;
    fixture[0] = c.r;
    fixture[1] = c.g;
    fixture[2] = c.b;
  }
}

int PaletteIntervalMin(bool bit16) { return bit16 ? 6 : 3; }

bool ColorToolRangeValid(int firstChannel, int lastChannel) {
  return firstChannel >= 1 && lastChannel <= kChannelCount && lastChannel - firstChannel >= 5;
}

}  // namespace qzt
