/*
 * Turns the type and raw parameter bytes of a MIDI, MMC or V730 cue into fixed-width text, with no
 * state kept between calls.
 */
#include "showdata/CueLineTexts.h"

#include "showdata/Records.h"
#include "util/TextFormat.h"

namespace qzt {

// Only the exact bytes match: 0x91 gives nullptr, because the channel is held in its own parameter
// byte.
const char* MidiStatusName(uint8_t status) {
  switch (status) {
    case 0x80: return "NoteOff";
    case 0x90: return "NoteOn ";
    case 0xB0: return "CtrlChg";
    case 0xC0: return "ProgChg";
    default: return nullptr;
  }
}

std::string MidiCueText(const uint8_t* param) {
  const char* status = MidiStatusName(param[0]);
  if (!status) return "MIDI  _______ Ch.:__ Data:___";
  return std::string("MIDI  ") + status + StrPrintf(" Ch.:%02d Data:%3d", param[1] + 1, param[2]);
}

std::string MmcCueText(int16_t type, const uint8_t* param) {
  const std::string id = StrPrintf(" ID:%3d", param[0]);
  const std::string time =
      StrPrintf(" TC:%02d:%02d:%02d:%02d", param[1], param[2], param[3], param[4]);
  // Stop and play leave out the time, although it was formatted above.
  switch (type) {
    case CueTypeMmcStop: return "MMC  STOP   " + id;
    case CueTypeMmcDeferredPlay: return "MMC  DF_PLAY" + id + time;
    case CueTypeMmcLocate: return "MMC  LOCATE " + id + time;
    case CueTypeMmcPlay: return "MMC  START  " + id;
    default: return {};
  }
}

std::string V730CueText(int16_t type, const uint8_t* param) {
  std::string command;
  if (type == CueTypeV730On) command = "V730 Pow ON ";
  else if (type == CueTypeV730Off) command = "V730 Pow OFF";
  else return {};
  // Address 0 is shown as 1 and 254 as 255; 255 itself means all.
  return command + (param[0] == 255 ? std::string(" ADR:All") : StrPrintf(" ADR:%1u", param[0] + 1u));
}

}  // namespace qzt
