#pragma once
// Names of MIDI ports as the MIDI service lists them: which ports are this program's own, and
// which port a device name stored in the settings chooses. ALSA lists a port as
// "client:port 128:0" (its address last), JACK as "client:port".
#include <string>
#include <vector>

namespace qzt {

// The clients under which this program opens its ports ("QZT out:out", "QZT in:in").
inline constexpr const char* kMidiOutClient = "QZT out";
inline constexpr const char* kMidiInClient = "QZT in";
inline constexpr const char* kMidiListClient = "QZT list";

// True for a port of this program's clients, also when JACK numbered the client because the
// name was taken ("QZT out-01:out"). Such a port is never offered as a device: the output
// would come straight back in.
bool IsOwnMidiPort(const std::string& portName);

// The name without the ALSA address at its end: the address changes when devices are
// plugged in another order, the name does not.
std::string WithoutAlsaAddress(const std::string& portName);

// The position in `portNames` of the device `name` chooses: the port of exactly that name,
// else the first whose name without the ALSA address is the same; -1 when none (or `name` is
// empty).
int FindMidiDevice(const std::vector<std::string>& portNames, const std::string& name);

// The device name of a device list line ("3: name" gives "name"; "<none>" gives "").
std::string MidiDeviceNameOfLine(const std::string& line);

}  // namespace qzt
