#pragma once
// The time-code reader: accepts frames from the LTC decoder or the MTC assembler, filters
// jumps, learns the frame rate, and keeps what the runner and the screens read. Pure state:
// its owner calls it with the engine mutex held.
#include <cstddef>
#include <cstdint>

#include "engine/timecode/LtcDecoder.h"
#include "engine/timecode/MtcQuarterFrames.h"
#include "engine/timecode/TcdList.h"
#include "engine/timecode/TimeValue.h"

namespace qzt {

struct TimecodeReaderState {
  bool TcReading = false;
  bool TcValid = false;
  bool TcRelocate = false;  // the code jumped (or appeared): the runner locates again
  TimeValue TcTime = 0;
  TimeValue LastAccepted = -100;
  int32_t JumpCounter = 3;
  int32_t TcLostCount = 0;
  int32_t TcMaxFrame = 29;
  uint16_t TcLevel = 0;
  TimecodeDigits Display;
  // Statistics only.
  int32_t ReadErrors = 0;
  int32_t InvalidFrames = 0;
  int32_t AcceptedJumps = 0;
};

class TimecodeReader final : private LtcFrameSink {
 public:
  // Jumps larger than these (1/100 s) wait for four frames in a row (LTC) or three (MTC).
  static constexpr int kLtcJumpThreshold = 30;
  static constexpr int kMtcJumpThreshold = 50;
  // Display steps without a frame after which the code counts as lost.
  static constexpr int kLostSteps = 50;

  // Set-up: frame rate 30 assumed, not reading.
  void Initialise();
  void Start();
  void Stop();

  // One capture block (or several) of 8-bit samples.
  void DecodeLtc(const uint8_t* samples, std::size_t count);
  // One MTC quarter-frame data byte.
  void QuarterFrame(uint8_t q);
  // A capture block could not be read.
  void CountReadError() { ++s_.ReadErrors; }
  // The display step of the engine cycle.
  void DisplayStep();

  // True once per decoded frame since the last call.
  bool TakeNewFrame();
  bool TakeRelocate();
  void MarkLost() { s_.TcValid = false; }

  const TimecodeReaderState& State() const { return s_; }
  TimecodeReaderState& MutableState() { return s_; }
  const TcdList& Frames() const { return list_; }

 private:
  void LtcFrame(const TimecodeDigits& digits) override;
  void LtcInvalidFrame() override { ++s_.InvalidFrames; }

  TimecodeReaderState s_;
  TcdList list_;
  LtcDecoder decoder_;
  MtcAssembler mtc_;
  int32_t previousFrame_ = 29;
  bool newFrame_ = false;
};

}  // namespace qzt
