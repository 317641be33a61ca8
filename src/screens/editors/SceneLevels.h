#pragma once
// The level arithmetic of the scene editor: how a level is shown and typed as a percentage
// or as 0..255, one step up or down, scaling, the rotation of a shifted series and the names
// of its scenes. No screen here: the editor's keys call these.
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

// One of the eight ways the scene editor shows its channel grid.
struct SceneDisplayLayout {
  const char* label;   // the item of the display menu
  int columns;         // channels per row
  int rightColumn;     // the editor window's right column
  bool percent;        // values as 0..100, else 0..255
};

constexpr int kSceneDisplayModes = 8;
// The layout of a mode 0..7; any other value is mode 0.
const SceneDisplayLayout& SceneDisplayLayoutOf(int mode);

// round-half-up(level / 255 * 100).
int LevelToPercent(int level);
// round-half-up(percent / 100 * 255).
int PercentToLevel(int percent);

// One step up or down: raw mode by 1 within 0..255; percent mode to the level of the next
// or previous whole percent, truncated.
int StepLevelUp(int level, bool percent);
int StepLevelDown(int level, bool percent);
// min(255, trunc(level * factorPercent / 100)).
int ScaleLevel(int level, int factorPercent);

// Rotates levels[first..last] (0-based, inclusive) to the right by `shift` places: the level
// of the last channel moves to the first, `shift` times.
void RotateLevelsRight(uint8_t* levels, int first, int last, int shift);

// The name of scene k of a shifted series (Shift-JIS bytes): the first scene's name followed
// by "(k)"; a result longer than 20 bytes has the name cut to 18 bytes less the suffix and
// followed by "…".
std::string SeriesSceneName(std::string_view firstNameSjis, unsigned k);

}  // namespace qzt
