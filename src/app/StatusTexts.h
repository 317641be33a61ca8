#pragma once
// The texts of status panels 1 and 2.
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

  bool operator==(const OutputStatus&) const = default;
};

// "NET:OK/ OLA:OK/ COM:2/ MIDI:IO/ EXT:PCI"
std::string DeviceStatusText(const DeviceStatus& status);
// "OK   TI_  .1S"
std::string OutputStatusText(const OutputStatus& status);

// The two texts as last built, for the main tick: a text is built again only when what it
// shows changed, so a tick while nothing changes builds none.
class StatusPanelTexts {
 public:
  const std::string& Device(const DeviceStatus& status);
  const std::string& Output(const OutputStatus& status);

 private:
  bool deviceBuilt_ = false;
  DeviceStatus device_;
  std::string card_;  // the card's name by value: the status holds only a pointer to it
  std::string deviceText_;
  bool outputBuilt_ = false;
  OutputStatus output_;
  std::string outputText_;
};

}  // namespace qzt
