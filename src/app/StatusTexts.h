#pragma once
// The texts of status panels 1 and 2, rebuilt on every tick.
#include <string>

namespace qzt {

// SendFailing: the socket is open but its last send failed ("ER").
enum class NetState { NotReady, NoNodes, NodesFound, SendFailing };

// The OLA connections: off, all connected, or one of them not connected.
enum class OlaPanel { Off, Ok, Error };

struct DeviceStatus {
  NetState Net = NetState::NotReady;
  int OpenSerialPorts = 0;
  bool MidiIn = false;
  bool MidiOut = false;
  const char* Card = "---";  // the contact card's short name
  OlaPanel Ola = OlaPanel::Off;
};

struct OutputStatus {
  bool Hold = false;
  bool AcceptTimer = false;
  bool AcceptInputs = false;
  bool AcceptTimecode = false;
  int TimeUnit = 0;  // 0 tenths, 1 24 fps, 2 30 fps, 3 25 fps
};

// "NET:OK/ OLA:OK/ COM:2/ MIDI:IO/ EXT:PCI"
std::string DeviceStatusText(const DeviceStatus& status);
// "OK   TI_  .1S"
std::string OutputStatusText(const OutputStatus& status);

}  // namespace qzt
