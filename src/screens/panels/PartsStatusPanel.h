#pragma once
// The parts status panel: one row per scene part (its three scenes and the out and in weight
// of its fade), one per chase part (chase, step, part level, step weights), the contact
// outputs and input inhibits, and the sound and DMX recording that play. The cue editor's test
// mode shows it beside the level monitor.
//
// What is shown is copied out under the engine mutex first and drawn after it is released.
#include <array>
#include <cstdint>

#include "engine/CueActions.h"
#include "engine/Engine.h"
#include "screens/RunPlaybackSource.h"
#include "showdata/ShowData.h"
#include "ui/ChWindow.h"

namespace qzt {

struct PartsStatusView {
  struct Scene {
    int32_t sceneSlots[3] = {-1, -1, -1};
    int32_t outWeight = 0, inWeight = 0;  // x 255
    bool operator==(const Scene&) const = default;
  };
  struct Chase {
    int32_t chase = -1;  // -1: the part is free
    int32_t step = 0;
    int32_t partLevel = 0, stepOut = 0, stepIn = 0;  // x 255
    bool operator==(const Chase&) const = default;
  };
  std::array<Scene, kParts> scenes{};
  std::array<Chase, kParts> chases{};
  int chaseParts = 3;
  uint8_t contactOutputs = 0;  // bit i: output i + 1 is on
  uint8_t inhibits = 0;        // bit i: input i + 1 is inhibited
  PlaybackShown sound;
  PlaybackShown dmxPlay;
  bool operator==(const PartsStatusView&) const = default;
};

// Reads the parts, the contacts (engine mutex taken here) and what plays (`playback` may be
// null: nothing plays).
PartsStatusView TakePartsStatus(Engine& engine, const CueActions& actions,
                                const RunPlaybackSource* playback);

// Rows the panel takes for this many chase parts.
int PartsStatusRows(int chaseParts);

// Draws the panel into `window` from (dx, dy), one item a row, leaving out rows past
// `lastRow` (window offsets). `before` is what the panel shows already (nullptr: nothing):
// only rows that changed are drawn.
void DrawPartsStatus(ChWindow& window, int dx, int dy, int lastRow, const ShowData& data,
                     const PartsStatusView& view, const PartsStatusView* before);

}  // namespace qzt
