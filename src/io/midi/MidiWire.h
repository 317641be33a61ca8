#pragma once
// MIDI bytes this system sends and receives, without any device: time code quarter frames,
// the length of a short message by its status, All Notes Off, and MIDI Show Control GO.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzt {

constexpr uint8_t kMidiQuarterFrame = 0xF1;
constexpr std::size_t kMidiBufferSize = 1024;  // the longest system exclusive taken or sent

// The eight quarter-frame messages of one time (status and data byte each), rate code 3
// (30 frames per second).
std::array<uint8_t, 16> QuarterFrameMessages(int hours, int minutes, int seconds, int frames);

// Bytes of a short message with this status: 3 for notes, controllers, pitch bend; 2 for
// program change, channel pressure, quarter frame and song select; 1 for the rest.
std::size_t ShortMessageLength(uint8_t status);

// Control Change 123 value 0 on channel 0..15.
std::array<uint8_t, 3> AllNotesOff(int channel);

// MIDI Show Control: what one received system exclusive means to this system.
inline constexpr const char* kMscBadSysEx = "不正なSYS-EXC";
inline constexpr const char* kMscBadParameter = "不正なパラメータ";

struct MscReading {
  enum class Kind {
    NotForUs,     // another device ID, command format or no MSC at all: nothing is shown
    OtherCommand, // a well-formed MSC command other than GO: nothing is shown
    Error,        // shown: Echo + " ERR:" + Error
    Go,           // GO for external event Event (1-based); Echo holds "MSC: ext <n>"
  };
  Kind kind = Kind::NotForUs;
  std::string Echo;
  const char* Error = nullptr;
  int Event = 0;
};

// `deviceId` is the configured MSC_ID_No; 0x7F (all call) is always taken. `maxEvent` is 8,
// or 128 when the contact inputs are numbered.
MscReading ReadMscGo(const uint8_t* bytes, std::size_t length, int deviceId, int maxEvent);

}  // namespace qzt
