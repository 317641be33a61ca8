#include "engine/timecode/LtcFrameWriter.h"

#include <algorithm>
#include <cstring>

namespace qzt {
namespace {

// The last sample index a frame may write; the samples after it stay at 128.
constexpr std::size_t kLastSample = 1468;

}  // namespace

void LtcFrameBytes(const TimecodeDigits& d, uint8_t out[10]) {
  out[0] = 0xFC;
  out[1] = 0xBF;
  out[2] = static_cast<uint8_t>(d.Frames % 10);
  out[3] = static_cast<uint8_t>(d.Frames / 10);
  out[4] = static_cast<uint8_t>(d.Seconds % 10);
  out[5] = static_cast<uint8_t>(d.Seconds / 10);
  out[6] = static_cast<uint8_t>(d.Minutes % 10);
  out[7] = static_cast<uint8_t>(d.Minutes / 10);
  out[8] = static_cast<uint8_t>(d.Hours % 10);
  out[9] = static_cast<uint8_t>(d.Hours / 10);
}

void AdvanceGeneratorFrame(TimecodeDigits& d) {
  if (++d.Frames <= kGeneratorMaxFrame) return;
  d.Frames = 0;
  if (++d.Seconds <= 59) return;
  d.Seconds = 0;
  if (++d.Minutes <= 59) return;
  d.Minutes = 0;
  if (++d.Hours < kTimecodeHours) return;
  d.Hours = 0;  // past 23:59:59:29 the code starts the next day
}

void LtcFrameWriter::Write(const TimecodeDigits& digits, int level, uint8_t* out) {
  level = std::clamp(level, 0, 100);
  const int half = level / 2;
  uint8_t bytes[10];
  LtcFrameBytes(digits, bytes);
  std::memset(out, 0x80, kLtcFrameSamples);

  std::size_t at = 0;
  bool full = false;  // the frame ran out of room
  // One cell of `length` samples at the current polarity, its edges at half the level;
  // the polarity changes after it.
  auto cell = [&](int length) {
    const int sign = high_ ? 1 : -1;
    for (int i = 0; i < length && !full; ++i) {
      if (at > kLastSample) {
        full = true;
        break;
      }
      const bool edge = i == 0 || i == length - 1;
      out[at++] = static_cast<uint8_t>(128 + sign * (edge ? half : level));
    }
    high_ = !high_;
  };

  for (int k = 1; k <= 80 && !full; ++k) {
    const int bit = (bytes[(k - 1) / 8] >> ((k - 1) % 8)) & 1;
    const bool third = k % 3 == 0;
    const bool twentieth = k % 20 == 1;
    if (bit == 0) {
      cell(third || twentieth ? 19 : 18);
    } else {
      cell(9 + (third ? 1 : 0));
      cell(9 + (twentieth ? 1 : 0));
    }
  }
}

}  // namespace qzt
