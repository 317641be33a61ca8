#pragma once
// Where the MIDI input hands MIDI time code: one call per received quarter-frame data byte
// (the byte after 0xF1), in arrival order, on the main thread.
#include <cstdint>

namespace qzt {

class MtcQuarterFrameSink {
 public:
  virtual ~MtcQuarterFrameSink() = default;
  virtual void QuarterFrame(uint8_t data) = 0;
};

}  // namespace qzt
