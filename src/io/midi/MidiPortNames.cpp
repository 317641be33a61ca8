#include "io/midi/MidiPortNames.h"

#include <cctype>

namespace qzt {
namespace {

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

bool IsOwnMidiPort(const std::string& portName) {
  const std::size_t colon = portName.find(':');
  if (colon == std::string::npos) return false;
  std::string client = portName.substr(0, colon);
  // JACK makes a taken client name unique with "-01", "-02", ...
  const std::size_t dash = client.rfind('-');
  if (dash != std::string::npos && AllDigits(client, dash + 1, client.size())) client.resize(dash);
  return client == kMidiOutClient || client == kMidiInClient || client == kMidiListClient;
}

std::string WithoutAlsaAddress(const std::string& portName) {
  const std::size_t space = portName.rfind(' ');
  if (space == std::string::npos) return portName;
  const std::size_t colon = portName.find(':', space);
  if (colon == std::string::npos || !AllDigits(portName, space + 1, colon) ||
      !AllDigits(portName, colon + 1, portName.size()))
    return portName;
  return portName.substr(0, space);
}

int FindMidiDevice(const std::vector<std::string>& portNames, const std::string& name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < portNames.size(); ++i)
    if (portNames[i] == name) return static_cast<int>(i);
  const std::string wanted = WithoutAlsaAddress(name);
  for (std::size_t i = 0; i < portNames.size(); ++i)
    if (WithoutAlsaAddress(portNames[i]) == wanted) return static_cast<int>(i);
  return -1;
}

std::string MidiDeviceNameOfLine(const std::string& line) {
  const std::size_t sep = line.find(": ");
  if (sep == std::string::npos) return "";
  const std::string name = line.substr(sep + 2);
  return name == "<none>" ? "" : name;
}

}  // namespace qzt
