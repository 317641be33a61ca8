#pragma once
// The colour arithmetic of the scene editor's two colour tools: brightness, the gradation
// strip, the built-in colour field, and how a colour is written into the levels of RGB
// fixtures of 8 or 16 bit. The desktop dialogs only pick colours; everything that decides
// levels is here.
#include <cstdint>

namespace qzt {

struct RgbColor {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbColor&) const = default;
};

// a < 0 darkens: each component * (255 + a) / 255; a > 0 lightens: c + a * (255 - c) / 255.
// a is taken within -255..255.
RgbColor AdjustBrightness(RgbColor color, int amount);

// Gradation modes, in the order of the tool's list.
enum class GradationMode { OneColor = 0, TwoColor = 1, TwoColorSymmetric = 2, ThreeColor = 3 };
constexpr int kGradationModes = 4;
inline constexpr const char* kGradationModeLabels[kGradationModes] = {"1色", "2色", "2色対称", "3色"};

struct GradationSettings {
  int mode = static_cast<int>(GradationMode::TwoColorSymmetric);  // 0..3, else 1色
  RgbColor left, centre, right;
  int white = 0;  // the white slider, -255..255
};

// The colour of the strip at pixel x of a strip `width` pixels wide.
RgbColor GradationStrip(const GradationSettings& settings, int x, int width);

// The built-in colour field of `width` x `height` pixels at (x, y): hue from left to right
// (red, yellow, green, cyan, blue, magenta), from white at the top through the pure hue in
// the middle to black at the bottom.
RgbColor ColorFieldAt(int x, int y, int width, int height);

// Palette: channels first..last (0-based, inclusive) form fixtures of `interval` channels;
// 8 bit puts red, green, blue on offsets 0, 1, 2; 16 bit on 0, 2, 4 with 1, 3, 5 set to 0.
// Other offsets keep their levels.
void ApplyPaletteColor(uint8_t* levels, int first, int last, int interval, bool bit16, RgbColor color);
// Gradation: channels first..last form fixtures of three channels (red, green, blue); of n
// fixtures, fixture i takes the strip colour at x = i * width / (n - 1), the last one the
// strip's right end. Nothing for fewer than two fixtures.
void ApplyGradation(uint8_t* levels, int first, int last, const GradationSettings& settings, int width);

// The interval a palette accepts: 3..16 for 8 bit, 6..16 for 16 bit.
int PaletteIntervalMin(bool bit16);
constexpr int kPaletteIntervalMax = 16;
// A channel range the colour tools take: 1-based, within 1..512 and at least 5 wide
// (last - first >= 5).
bool ColorToolRangeValid(int firstChannel, int lastChannel);

}  // namespace qzt
