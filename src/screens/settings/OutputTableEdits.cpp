#include "screens/settings/OutputTableEdits.h"

#include <cstdio>

#include "engine/Composition.h"

namespace qzt {
namespace {

bool Valid(int channel) { return channel >= 0 && channel < kChannels; }

std::string Number3(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", value);
  return text;
}

}  // namespace

void CheckOnPatch(PatchTable& patch, int output) {
  if (Valid(output)) patch.Effective[output] = PatchCheckOn;
}

void CheckOffPatch(PatchTable& patch, int output) {
  if (Valid(output)) patch.Effective[output] = patch.Stored[output];
}

void AlwaysOnPatch(PatchTable& patch, int output) {
  if (Valid(output)) patch.Stored[output] = patch.Effective[output] = PatchAlwaysOn;
}

void ClearPatch(PatchTable& patch, int output) {
  if (Valid(output)) patch.Stored[output] = patch.Effective[output] = PatchUnpatched;
}

void SetPatch(PatchTable& patch, int output, int control) {
  if (!Valid(output) || !Valid(control)) return;
  patch.Stored[output] = patch.Effective[output] = static_cast<int16_t>(control);
}

void ThroughPatch(PatchTable& patch) {
  for (int i = 0; i < kChannels; ++i) patch.Stored[i] = patch.Effective[i] = static_cast<int16_t>(i);
}

void ClearAllPatch(PatchTable& patch) {
  for (int i = 0; i < kChannels; ++i) patch.Stored[i] = patch.Effective[i] = PatchUnpatched;
}

std::string PatchCellText(int16_t entry) {
  if (entry == PatchAlwaysOn) return "FUL";
  if (entry == PatchCheckOn) return "CHK";
  if (entry >= 0 && entry < kChannels) return Number3(entry + 1);
  return "---";
}

void SetChannelCrossfadeOrCut(uint8_t attr[kChannels], int channel, uint8_t value) {
  if (!Valid(channel)) return;
  attr[channel] = value;
  // The channel was the low byte of a pair: its high byte plays alone again.
  if (channel > 0 && attr[channel - 1] == AttrBit16) attr[channel - 1] = AttrCrossfade;
  // The channel was the high byte: its low byte is freed.
  if (channel + 1 < kChannels && attr[channel + 1] == AttrBit16Low) attr[channel + 1] = AttrCrossfade;
}

bool SetChannel16Bit(uint8_t attr[kChannels], int channel) {
  if (channel < 0 || channel + 1 >= kChannels) return false;
  attr[channel] = AttrBit16;
  attr[channel + 1] = AttrBit16Low;
  if (channel > 0 && attr[channel - 1] == AttrBit16) attr[channel - 1] = AttrCrossfade;
  // The next channel was the high byte of a pair: its low byte is freed.
  if (channel + 2 < kChannels && attr[channel + 2] == AttrBit16Low) attr[channel + 2] = AttrCrossfade;
  return true;
}

std::string AttrCellText(uint8_t value) {
  switch (value) {
    case AttrCrossfade: return "XF";
    case AttrCut: return "CC";
    case AttrBit16: return "WH";
    case AttrBit16Low: return "WL";
    default: return "??";
  }
}

std::string LimitCellText(uint8_t limit) { return limit == 0 ? "..." : Number3(limit); }

}  // namespace qzt
