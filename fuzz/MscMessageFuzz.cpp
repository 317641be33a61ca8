// The show-control reader on any system exclusive: it never reads outside the message, and
// what it fires is an event in range with the echo line that names it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/midi/MidiWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  if (size < 1) return 0;
  // The first byte picks the configured device ID and the input mode.
  const int deviceId = data[0] & 0x7F;
  const int maxEvent = (data[0] & 0x80) ? 128 : 8;
  MscReading r = ReadMscGo(data + 1, size - 1, deviceId, maxEvent);
  switch (r.kind) {
    case MscReading::Kind::Go:
      if (r.Event < 1 || r.Event > maxEvent || r.Echo != "MSC: ext " + std::to_string(r.Event))
        std::abort();
      break;
    case MscReading::Kind::Error:
      if (r.Error == nullptr || r.Echo.rfind("MSC: ", 0) != 0) std::abort();
      break;
    default:
      break;
  }
  return 0;
}
