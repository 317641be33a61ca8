#pragma once
// Writes one frame of SMPTE linear time code as 8-bit audio (128 = silence): 1470 samples,
// one frame at 30 frames per second and 44100 samples per second, biphase-mark coded, the
// sync word first. The polarity carries over from frame to frame.
#include <cstddef>
#include <cstdint>

#include "engine/timecode/TimeValue.h"

namespace qzt {

constexpr std::size_t kLtcFrameSamples = 1470;  // 44100 / 30
constexpr int kGeneratorMaxFrame = 29;

class LtcFrameWriter {
 public:
  // Writes the frame for `digits` into out[0..1469]; `level` 0..100 is the distance of
  // both polarities from 128.
  void Write(const TimecodeDigits& digits, int level, uint8_t* out);
  void Reset() { high_ = true; }

 private:
  bool high_ = true;  // polarity of the next cell
};

// The ten bytes of a frame in the order they are sent: the sync word, then frame, seconds,
// minutes and hours as units and tens (user bits and flags 0).
void LtcFrameBytes(const TimecodeDigits& digits, uint8_t out[10]);

// One frame on: frames 0..29, then seconds, minutes and hours carry; 23:59:59:29 is
// followed by 00:00:00:00.
void AdvanceGeneratorFrame(TimecodeDigits& d);

}  // namespace qzt
