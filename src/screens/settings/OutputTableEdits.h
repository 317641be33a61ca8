#pragma once
// The edits of the three per-channel output tables (patch, channel attributes, output
// limits) and the texts of their grid cells. Channels are 0-based here. The callers hold
// the engine lock around every edit: the composition reads these tables every frame.
#include <cstdint>
#include <string>

#include "showdata/ShowData.h"

namespace qzt {

// --- patch (by output channel; entries name a control channel 0..511) ---
void CheckOnPatch(PatchTable& patch, int output);   // effective only: full level
void CheckOffPatch(PatchTable& patch, int output);  // effective back to the stored entry
void AlwaysOnPatch(PatchTable& patch, int output);  // stored and effective
void ClearPatch(PatchTable& patch, int output);     // stored and effective: not patched
void SetPatch(PatchTable& patch, int output, int control);
void ThroughPatch(PatchTable& patch);  // every output i from control i
void ClearAllPatch(PatchTable& patch);
// "%3d" (1-based control channel), "FUL", "CHK" or "---".
std::string PatchCellText(int16_t entry);

// --- channel attributes (by control channel) ---
// Crossfade (0) or cut (1) on a channel; a 16-bit pair that the channel was half of is
// broken: its other half becomes crossfade.
void SetChannelCrossfadeOrCut(uint8_t attr[kChannels], int channel, uint8_t value);
// Makes the channel the high byte and the next one the low byte of a 16-bit pair, breaking
// the pairs either of them was half of. False (nothing changes) on the last channel, which
// has no next one.
bool SetChannel16Bit(uint8_t attr[kChannels], int channel);
// "XF", "CC", "WH", "WL" (anything else: "??").
std::string AttrCellText(uint8_t value);

// --- output limits ---
// F1..F10: 100 % .. 10 %.
inline constexpr uint8_t kLimitSteps[10] = {255, 230, 204, 179, 153, 128, 102, 77, 51, 26};
// "%3d", "..." for 0.
std::string LimitCellText(uint8_t limit);

}  // namespace qzt
