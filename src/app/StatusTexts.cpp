#include "app/StatusTexts.h"

#include <cstring>

namespace qzt {

std::string DeviceStatusText(const DeviceStatus& s) {
  std::string text = "NET:";
  switch (s.Net) {
    case NetState::NodesFound: text += "OK"; break;
    case NetState::NoNodes: text += "--"; break;
    case NetState::NotReady: text += "NG"; break;
    case NetState::SendFailing: text += "ER"; break;
  }
  text += "/ OLA:";
  switch (s.Ola) {
    case OlaPanel::Off: text += "--"; break;
    case OlaPanel::Ok: text += "OK"; break;
    case OlaPanel::Error: text += "ER"; break;
  }
  text += "/ COM:";
  text += s.OpenSerialPorts > 0 ? std::to_string(s.OpenSerialPorts) : "-";
  text += "/ MIDI:";
  text += s.MidiIn ? "I" : "-";
  text += s.MidiOut ? "O" : "-";
  text += "/ EXT:";
  text += s.Card ? s.Card : "---";
  return text;
}

std::string OutputStatusText(const OutputStatus& s) {
  static const char* const kUnits[] = {"  .1S", "  24F", "  30F", "  25F"};
  std::string text = s.Hold ? "HOLD " : "OK   ";
  text += s.AcceptTimer ? 'T' : '_';
  text += s.AcceptInputs ? 'I' : '_';
  text += s.AcceptTimecode ? 'C' : '_';
  int unit = (s.TimeUnit >= 0 && s.TimeUnit <= 3) ? s.TimeUnit : 0;
  text += kUnits[unit];
  return text;
}

const std::string& StatusPanelTexts::Device(const DeviceStatus& s) {
  const char* card = s.Card ? s.Card : "---";
  if (deviceBuilt_ && s.Net == device_.Net && s.OpenSerialPorts == device_.OpenSerialPorts &&
      s.MidiIn == device_.MidiIn && s.MidiOut == device_.MidiOut && s.Ola == device_.Ola &&
      card_ == card)
    return deviceText_;
  deviceBuilt_ = true;
  device_ = s;
  card_ = card;
  deviceText_ = DeviceStatusText(s);
  return deviceText_;
}

const std::string& StatusPanelTexts::Output(const OutputStatus& s) {
  if (outputBuilt_ && s == output_) return outputText_;
  outputBuilt_ = true;
  output_ = s;
  outputText_ = OutputStatusText(s);
  return outputText_;
}

}  // namespace qzt
