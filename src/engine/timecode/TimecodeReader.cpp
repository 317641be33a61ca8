#include "engine/timecode/TimecodeReader.h"

#include <cstdlib>
#include <utility>

namespace qzt {

void TimecodeReader::Initialise() {
  list_.Clear();
  s_.TcMaxFrame = 29;
  s_.TcReading = false;
}

void TimecodeReader::Start() {
  list_.Clear();
  s_.Display = TimecodeDigits{};
  s_.TcLevel = 0;
  decoder_.Reset();
  mtc_.Reset();
  previousFrame_ = 29;
  newFrame_ = false;
  s_.TcValid = false;
  s_.LastAccepted = -100;
  s_.JumpCounter = 3;
  s_.TcLostCount = 0;
  s_.TcReading = true;
}

void TimecodeReader::Stop() {
  if (s_.TcReading) {
    s_.TcReading = false;
    s_.TcValid = false;
  }
  s_.TcLevel = 0;
}

void TimecodeReader::DecodeLtc(const uint8_t* samples, std::size_t count) {
  decoder_.Decode(samples, count, *this);
  s_.TcLevel = static_cast<uint16_t>(decoder_.Level());
}

void TimecodeReader::LtcFrame(const TimecodeDigits& d) {
  // The rate is learned where the frame number wraps to 0.
  if (d.Frames == 0 && previousFrame_ > 22) s_.TcMaxFrame = previousFrame_;
  previousFrame_ = d.Frames;
  const TimeValue t = TimeValueOfDigits(d, s_.TcMaxFrame);
  newFrame_ = true;
  if (s_.LastAccepted < 0 || std::abs(t - s_.LastAccepted) > kLtcJumpThreshold) {
    // Away from the old position: valid again at the fourth such frame in a row.
    s_.TcValid = s_.JumpCounter > 2;
    ++s_.JumpCounter;
    if (s_.TcValid) {
      s_.JumpCounter = 0;
      ++s_.AcceptedJumps;
      s_.TcRelocate = true;
      s_.TcTime = s_.LastAccepted = t;
    }
  } else {
    s_.JumpCounter = 0;
    s_.TcTime = s_.LastAccepted = t;
    list_.Append(d);
    if (!s_.TcValid) {
      s_.TcValid = true;
      s_.TcRelocate = true;
    }
  }
  s_.TcLostCount = 0;
}

void TimecodeReader::QuarterFrame(uint8_t q) {
  TimecodeDigits d;
  int maxFrame = s_.TcMaxFrame;
  if (!mtc_.Take(q, d, maxFrame)) return;
  s_.TcMaxFrame = maxFrame;
  const TimeValue t = TimeValueOfDigits(d, s_.TcMaxFrame);
  list_.Append(d);
  newFrame_ = true;
  if (s_.LastAccepted < 0 || std::abs(t - s_.LastAccepted) > kMtcJumpThreshold) {
    // The code stays valid while a jump is pending.
    if (s_.JumpCounter++ > 2) {
      s_.JumpCounter = 0;
      ++s_.AcceptedJumps;
      s_.TcRelocate = true;
      s_.TcTime = s_.LastAccepted = t;
    }
  } else {
    s_.JumpCounter = 0;
    s_.TcTime = s_.LastAccepted = t;
    if (!s_.TcValid) s_.TcRelocate = true;
  }
  s_.TcLostCount = 0;
  s_.TcValid = true;
}

void TimecodeReader::DisplayStep() {
  if (!s_.TcReading) return;
  while (list_.Count() > 4) list_.RemoveFirst();
  if (list_.Count() > 0) {
    s_.Display = list_.First();
    list_.RemoveFirst();
  }
  if (s_.TcLostCount++ >= kLostSteps && s_.TcValid) s_.TcValid = false;
}

bool TimecodeReader::TakeNewFrame() { return std::exchange(newFrame_, false); }
bool TimecodeReader::TakeRelocate() { return std::exchange(s_.TcRelocate, false); }

}  // namespace qzt
