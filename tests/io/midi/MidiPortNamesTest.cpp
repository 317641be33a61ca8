// Port names of the MIDI service: the program's own ports, and the device a stored name picks.
#include "io/midi/MidiPortNames.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(MidiPortNames, OwnPortsOfEveryServiceAreRecognised) {
  struct Case {
    const char* port;
    bool own;
  } cases[] = {
      {"QZT out:out", true},          // JACK
      {"QZT in:in", true},
      {"QZT out:out 130:0", true},    // ALSA, with the address
      {"QZT in-01:in", true},         // JACK numbered a taken client name
      {"QZT out-02:out 131:0", true},
      {"qzt-peer:out", false},
      {"QZT outside:out", false},
      {"QZT out-A:out", false},
      {"Midi Through:Midi Through Port-0 14:0", false},
      {"QZT out", false},             // no port part: not a port of ours
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOwnMidiPort(c.port), c.own) << c.port;
}

TEST(MidiPortNames, StoredNameFindsTheDeviceEvenAtAnotherAlsaAddress) {
  const std::vector<std::string> ports = {"Midi Through:Midi Through Port-0 14:0",
                                          "UM-ONE:UM-ONE MIDI 1 28:0", "UM-ONE:UM-ONE MIDI 1 24:0",
                                          "system:midi_capture_1"};
  struct Case {
    const char* name;
    int at;
  } cases[] = {
      {"UM-ONE:UM-ONE MIDI 1 24:0", 2},  // the exact name first, over an equal device before it
      {"UM-ONE:UM-ONE MIDI 1 20:0", 1},  // plugged in elsewhere: the first of that name
      {"UM-ONE:UM-ONE MIDI 1", 1},       // written by hand without the address
      {"system:midi_capture_1", 3},
      {"system:midi_capture_2", -1},
      {"UM-ONE", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindMidiDevice(ports, c.name), c.at) << c.name;
}

TEST(MidiPortNames, DeviceNameOfAListLine) {
  EXPECT_EQ(MidiDeviceNameOfLine("3: UM-ONE:UM-ONE MIDI 1 24:0"), "UM-ONE:UM-ONE MIDI 1 24:0");
  EXPECT_EQ(MidiDeviceNameOfLine("1: <none>"), "");
  EXPECT_EQ(MidiDeviceNameOfLine(""), "");
}

}  // namespace
}  // namespace qzt
