#include "io/midi/MidiWire.h"

namespace qzt {

std::array<uint8_t, 16> QuarterFrameMessages(int hours, int minutes, int seconds, int frames) {
  const uint8_t data[8] = {
      static_cast<uint8_t>(0x00 + (frames & 0x0F)),  static_cast<uint8_t>(0x10 + ((frames >> 4) & 0x0F)),
      static_cast<uint8_t>(0x20 + (seconds & 0x0F)), static_cast<uint8_t>(0x30 + ((seconds >> 4) & 0x0F)),
      static_cast<uint8_t>(0x40 + (minutes & 0x0F)), static_cast<uint8_t>(0x50 + ((minutes >> 4) & 0x0F)),
      static_cast<uint8_t>(0x60 + (hours & 0x0F)),   static_cast<uint8_t>(0x76 + ((hours >> 4) & 0x01)),
  };
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 8; ++i) {
    bytes[2 * i] = kMidiQuarterFrame;
    bytes[2 * i + 1] = data[i];
  }
  return bytes;
}

std::size_t ShortMessageLength(uint8_t status) {
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
  }
  switch (status) {
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
  }
}

std::array<uint8_t, 3> AllNotesOff(int channel) {
  return {static_cast<uint8_t>(0xB0 | (channel & 0x0F)), 123, 0};
}

MscReading ReadMscGo(const uint8_t* b, std::size_t n, int deviceId, int maxEvent) {
  MscReading r;
  if (n < 8 || b[0] != 0xF0 || b[1] != 0x7F || (b[2] != 0x7F && b[2] != deviceId) ||
      b[3] != 0x02 || b[4] != 0x01)
    return r;
  r.Echo = "MSC: ";
  if (b[n - 1] != 0xF7) {
    r.kind = MscReading::Kind::Error;
    r.Error = kMscBadSysEx;
    return r;
  }
  if (b[5] != 0x01) {
    r.kind = MscReading::Kind::OtherCommand;
    return r;
  }
  r.Echo += "ext ";
  // Only a plain cue number: a cue list, a path or a decimal point is refused.
  long value = 0;
  for (std::size_t i = 6; i + 1 < n; ++i) {
    if (b[i] < '0' || b[i] > '9') {
      r.kind = MscReading::Kind::Error;
      r.Error = kMscBadParameter;
      return r;
    }
    if (value <= maxEvent) value = value * 10 + (b[i] - '0');  // stays above the limit once there
  }
  if (value < 1 || value > maxEvent) {
    r.kind = MscReading::Kind::Error;
    r.Error = kMscBadParameter;
    return r;
  }
  r.kind = MscReading::Kind::Go;
  r.Event = static_cast<int>(value);
  r.Echo += std::to_string(value);
  return r;
}

}  // namespace qzt
