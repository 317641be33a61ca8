#include "screens/editors/SceneLevels.h"

#include <algorithm>
#include <vector>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr SceneDisplayLayout kLayouts[kSceneDisplayModes] = {
    {"２０Ch. 100段階", 20, 71, true},  {"１６Ch. 100段階", 16, 59, true},
    {"１２Ch. 100段階", 12, 58, true},  {"  ８Ch. 100段階", 8, 58, true},
    {"  ６Ch. 100段階", 6, 58, true},   {"１２Ch. 256段階", 12, 58, false},
    {"１０Ch. 256段階", 10, 58, false}, {"  ８Ch. 256段階", 8, 58, false},
};

constexpr int kNameBytes = 20;
constexpr int kCutBase = 18;

// Integer forms of the rounding: exact where the real arithmetic would wobble at .5.
int RoundHalfUpRatio(int numerator, int denominator) { return (2 * numerator + denominator) / (2 * denominator); }

// The longest leading part of Shift-JIS text within maxBytes, never splitting a character.
std::string_view SjisPrefix(std::string_view sjis, int maxBytes) {
  std::size_t len = 0;
  while (len < sjis.size()) {
    const std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(sjis[len])) ? 2 : 1;
    if (static_cast<int>(len + step) > maxBytes) break;
    len += step;
  }
  return sjis.substr(0, std::min(len, sjis.size()));
}

}  // namespace

const SceneDisplayLayout& SceneDisplayLayoutOf(int mode) {
  return kLayouts[(mode >= 0 && mode < kSceneDisplayModes) ? mode : 0];
}

int LevelToPercent(int level) { return RoundHalfUpRatio(level * 100, 255); }
int PercentToLevel(int percent) { return RoundHalfUpRatio(percent * 255, 100); }

int StepLevelUp(int level, bool percent) {
  if (!percent) return std::min(255, level + 1);
  const int p = LevelToPercent(level);
  return p < 100 ? (p + 1) * 255 / 100 : level;
}

int StepLevelDown(int level, bool percent) {
  if (!percent) return std::max(0, level - 1);
  const int p = LevelToPercent(level);
  return p > 0 ? (p - 1) * 255 / 100 : level;
}

int ScaleLevel(int level, int factorPercent) {
  return std::min(255, level * factorPercent / 100);
}

void RotateLevelsRight(uint8_t* levels, int first, int last, int shift) {
  if (first < 0 || last < first) return;
  const int n = last - first + 1;
  shift %= n;
  if (shift <= 0) return;
  std::rotate(levels + first, levels + last + 1 - shift, levels + last + 1);
}

std::string SeriesSceneName(std::string_view firstNameSjis, unsigned k) {
  const std::string suffix = "(" + std::to_string(k) + ")";
  const int suffixBytes = static_cast<int>(suffix.size());
  if (static_cast<int>(firstNameSjis.size()) + suffixBytes <= kNameBytes)
    return std::string(firstNameSjis) + suffix;
  return std::string(SjisPrefix(firstNameSjis, kCutBase - suffixBytes)) + Utf8ToSjis("…") + suffix;
}

}  // namespace qzt
