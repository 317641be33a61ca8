#include "engine/timecode/MtcQuarterFrames.h"

namespace qzt {

bool MtcAssembler::Take(uint8_t q, TimecodeDigits& digits, int& maxFrame) {
  const int piece = q >> 4;
  const int value = q & 0x0F;
  if (piece != expected_) return false;  // out of order: ignored
  TimecodeDigits& b = building_;
  switch (piece) {
    case 0: b.Frames = value; break;
    case 1: b.Frames += value * 16; break;
    case 2: b.Seconds = value; break;
    case 3: b.Seconds += value * 16; break;
    case 4: b.Minutes = value; break;
    case 5: b.Minutes += value * 16; break;
    case 6: b.Hours = value; break;
    default: {
      b.Hours += (q & 1) * 16;
      static constexpr int kMaxFrameOfRate[4] = {23, 24, 29, 29};
      maxFrame = kMaxFrameOfRate[(q >> 1) & 3];
      digits = b;
      expected_ = 0;
      return true;
    }
  }
  ++expected_;
  return false;
}

void MtcQuarterFrameBytes(const TimecodeDigits& d, uint8_t out[16]) {
  const int values[8] = {d.Frames & 0x0F,  d.Frames >> 4,  d.Seconds & 0x0F, d.Seconds >> 4,
                         d.Minutes & 0x0F, d.Minutes >> 4, d.Hours & 0x0F,
                         0x06 + ((d.Hours >> 4) & 0x01)};
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = 0xF1;
    out[2 * i + 1] = static_cast<uint8_t>((i << 4) + (values[i] & 0x0F));
  }
}

}  // namespace qzt
