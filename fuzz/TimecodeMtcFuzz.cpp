// MTC input: any run of quarter-frame data bytes, as the MIDI input hands them over, with the
// engine's display step in between. What the reader keeps must stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/timecode/TimecodeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qzt;
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  for (size_t i = 0; i < size; ++i) {
    reader.QuarterFrame(bytes[i]);
    if (i % 3 == 2) reader.DisplayStep();
    const TimecodeReaderState& s = reader.State();
    const int max = s.TcMaxFrame;
    if (max != 23 && max != 24 && max != 29) std::abort();
    if (s.TcValid && s.TcTime < 0) std::abort();
    if (reader.Frames().Count() > TcdList::kCapacity) std::abort();
    // Digits come from two 4-bit pieces each (the high piece counts by 16 whole); hours take
    // one bit of piece 7.
    const TimecodeDigits& d = s.Display;
    if (d.Frames > 255 || d.Seconds > 255 || d.Minutes > 255 || d.Hours > 31) std::abort();
  }
  return 0;
}
