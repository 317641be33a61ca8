// LTC input: any bytes as 8-bit audio samples (noise, silence, broken code), in capture
// blocks whose size the first byte chooses. Frames that come through must be in range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/timecode/LtcDecoder.h"
#include "engine/timecode/TimecodeReader.h"

namespace {

class CheckedFrames : public qzt::LtcFrameSink {
 public:
  void LtcFrame(const qzt::TimecodeDigits& d) override {
    if (d.Frames < 0 || d.Frames >= 30 || d.Seconds >= 60 || d.Minutes >= 60 || d.Hours >= 24)
      std::abort();
  }
  void LtcInvalidFrame() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qzt;
  if (size == 0) return 0;
  const size_t block = 1 + bytes[0] * 16u;
  ++bytes;
  --size;
  CheckedFrames sink;
  LtcDecoder decoder;
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  for (size_t at = 0; at < size; at += block) {
    const size_t n = std::min(block, size - at);
    decoder.Decode(bytes + at, n, sink);
    reader.DecodeLtc(bytes + at, n);
    if (decoder.Level() > 255 || reader.State().TcLevel > 255) std::abort();
    reader.DisplayStep();
    if (reader.State().TcTime < 0 && reader.State().TcValid) std::abort();
  }
  return 0;
}
