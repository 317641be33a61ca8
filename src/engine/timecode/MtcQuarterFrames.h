#pragma once
// MIDI time code quarter frames: the assembler that builds a time from eight pieces received
// in order, and the sixteen bytes that send one time (30 frames per second).
#include <cstdint>

#include "engine/timecode/TimeValue.h"

namespace qzt {

class MtcAssembler {
 public:
  // Takes one quarter-frame data byte. True when it completed a time: `digits` and
  // `maxFrame` (from the rate bits: 23, 24, 29, 29) then hold it.
  bool Take(uint8_t q, TimecodeDigits& digits, int& maxFrame);
  void Reset() { expected_ = 0; }

 private:
  int expected_ = 0;  // the next piece taken; 0 = idle
  TimecodeDigits building_;
};

// 0xF1 and the data byte for pieces 0..7 of a time, rate code 3 (30 frames per second).
void MtcQuarterFrameBytes(const TimecodeDigits& d, uint8_t out[16]);

}  // namespace qzt
