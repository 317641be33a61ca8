#pragma once
// Reads SMPTE linear time code from 8-bit audio (128 = silence) at 44100 samples per second:
// a Schmitt trigger finds the transitions, the change of the interval between them tells
// half-bit cells from whole ones, and the bits are framed on the sync word. Works on whole
// capture blocks; sample positions carry over from block to block, and nothing is allocated.
#include <cstddef>
#include <cstdint>

#include "engine/timecode/TimeValue.h"

namespace qzt {

class LtcFrameSink {
 public:
  virtual ~LtcFrameSink() = default;
  // A frame whose digits are in range.
  virtual void LtcFrame(const TimecodeDigits& digits) = 0;
  // A frame with a digit out of range (ignored).
  virtual void LtcInvalidFrame() = 0;
};

class LtcDecoder {
 public:
  static constexpr uint8_t kHighThreshold = 153;
  static constexpr uint8_t kLowThreshold = 103;

  void Reset();
  void Decode(const uint8_t* samples, std::size_t count, LtcFrameSink& sink);
  // min(255, 2 * peak of |u - 128|) of the last block.
  int Level() const { return level_; }

 private:
  void Transition(int64_t at, LtcFrameSink& sink);
  void ShiftBit(int bit, LtcFrameSink& sink);
  void DecodeFrame(LtcFrameSink& sink);

  // Positions are counted from the start of the current block; the last change may lie
  // before it (negative). Far before it, it stops moving so that it cannot overflow.
  static constexpr int64_t kOldestChange = -(int64_t{1} << 40);

  bool high_ = false;
  int64_t lastChange_ = 0;
  int64_t previousInterval_ = 0;
  bool halfBitMode_ = false;
  int phase_ = 0;
  uint8_t register_ = 0;
  int bitCounter_ = 8;
  int syncState_ = 0;
  int dataIndex_ = 0;
  uint8_t data_[8] = {};
  int level_ = 0;
};

}  // namespace qzt
