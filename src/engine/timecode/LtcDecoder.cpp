#include "engine/timecode/LtcDecoder.h"

#include <algorithm>

namespace qzt {
namespace {

// The sync word read least significant bit first: 0xFC, then 0xBF.
constexpr uint8_t kSyncFirst = 0xFC;
constexpr uint8_t kSyncSecond = 0xBF;
// Intervals that differ by less than this count as the same cell length.
constexpr int64_t kSameInterval = 3;

}  // namespace

void LtcDecoder::Reset() { *this = LtcDecoder(); }

void LtcDecoder::Decode(const uint8_t* samples, std::size_t count, LtcFrameSink& sink) {
  int peak = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const uint8_t u = samples[k];
    peak = std::max(peak, u >= 128 ? u - 128 : 128 - u);
    if (!high_ && u >= kHighThreshold) {
      high_ = true;
      Transition(static_cast<int64_t>(k), sink);
    } else if (high_ && u <= kLowThreshold) {
      high_ = false;
      Transition(static_cast<int64_t>(k), sink);
    }
  }
  // The intervals carry over into the next block.
  lastChange_ = std::max(kOldestChange, lastChange_ - static_cast<int64_t>(count));
  level_ = std::min(255, 2 * peak);
}

void LtcDecoder::Transition(int64_t at, LtcFrameSink& sink) {
  const int64_t interval = at - lastChange_;
  const int64_t d = interval - previousInterval_;
  lastChange_ = at;
  previousInterval_ = interval;
  if (d > -kSameInterval && d < kSameInterval) {
    if (halfBitMode_) {
      phase_ ^= 1;
      if (phase_ == 1) ShiftBit(1, sink);
    } else {
      phase_ = 1;
      ShiftBit(0, sink);
    }
  } else if (d < 0) {  // the cells became shorter: half bits of a 1
    halfBitMode_ = true;
    phase_ = 1;
    ShiftBit(1, sink);
  } else {  // longer: a whole cell of a 0
    halfBitMode_ = false;
    phase_ = 1;
    ShiftBit(0, sink);
  }
}

void LtcDecoder::ShiftBit(int bit, LtcFrameSink& sink) {
  register_ = static_cast<uint8_t>((register_ >> 1) | (bit << 7));
  if (bit == 1 && register_ == kSyncFirst) {
    bitCounter_ = 8;
    syncState_ = 1;
    return;
  }
  if (--bitCounter_ > 0) return;
  bitCounter_ = 8;
  if (syncState_ == 1) {
    if (register_ == kSyncSecond) {
      syncState_ = 2;
      dataIndex_ = 0;
    } else {
      syncState_ = 0;
    }
  } else if (syncState_ == 2) {
    data_[dataIndex_++] = register_;
    if (dataIndex_ == 8) {
      syncState_ = 0;
      DecodeFrame(sink);
    }
  }
}

void LtcDecoder::DecodeFrame(LtcFrameSink& sink) {
  TimecodeDigits d;
  d.Frames = (data_[0] & 0x0F) + (data_[1] & 3) * 10;
  d.Seconds = (data_[2] & 0x0F) + (data_[3] & 7) * 10;
  d.Minutes = (data_[4] & 0x0F) + (data_[5] & 7) * 10;
  d.Hours = (data_[6] & 0x0F) + (data_[7] & 3) * 10;
  if (d.Frames >= 30 || d.Seconds >= 60 || d.Minutes >= 60 || d.Hours >= 24)
    sink.LtcInvalidFrame();
  else
    sink.LtcFrame(d);
}

}  // namespace qzt
