// The tab "その他のインターフェイス": serial port parameters, the OSC port and the MIDI devices.
#include <charconv>

#include "app/settings/SystemSettings.h"
#include "app/settings/SystemSettingsTexts.h"
#include "io/midi/MidiPortNames.h"

namespace qzt {
namespace {

// ComParamA of the speed items "1200" .. "115200"; "< 無効 >" is -1 (the port stays closed).
constexpr int16_t kBaudCodes[] = {7, 9, 10, 12, 13, 14, 15, 16};
constexpr int kBaudCodeCount = 8;
constexpr int kDisabledItem = 8;
constexpr int kDefaultBaudItem = 3;  // "9600": shown for a code without an item
constexpr int16_t kDisabledCode = -1;

// ComParamB: bit 3 parity on, bit 4 even, bit 5 stick; bit 2 two stop bits.
constexpr int16_t kParityOn = 0x08;
constexpr int16_t kParityEven = 0x10;
constexpr int16_t kParityBits = 0x38;
constexpr int16_t kTwoStopBits = 0x04;

constexpr int kOscPortMax = 49151;

}  // namespace

int SystemSettings::SelectedPort() const {
  return serialItem_ >= 0 && serialItem_ < static_cast<int>(serialPorts_.size()) ? serialPorts_[serialItem_]
                                                                                  : 0;
}

std::vector<std::string> SystemSettings::SerialPortItems() const {
  std::vector<std::string> items;
  for (int port : serialPorts_) items.push_back(std::to_string(port));
  return items;
}

void SystemSettings::SetSerialPortItem(int item) {
  if (item < 0 || item >= static_cast<int>(serialPorts_.size())) return;
  serialItem_ = item;
}

int SystemSettings::BaudItem() const {
  const int port = SelectedPort();
  if (port == 0) return -1;
  const int16_t code = p_.env.Env.ComParamA[port - 1];
  if (code == kDisabledCode) return kDisabledItem;
  for (int i = 0; i < kBaudCodeCount; ++i)
    if (kBaudCodes[i] == code) return i;
  return kDefaultBaudItem;
}

void SystemSettings::SetBaudItem(int item) {
  const int port = SelectedPort();
  if (port == 0 || item < 0 || item > kDisabledItem) return;
  p_.env.Env.ComParamA[port - 1] = item == kDisabledItem ? kDisabledCode : kBaudCodes[item];
}

bool SystemSettings::ParityAndStopEnabled() const {
  const int port = SelectedPort();
  return port > 0 && p_.env.Env.ComParamA[port - 1] != kDisabledCode;
}

int SystemSettings::ParityItem() const {
  const int port = SelectedPort();
  if (port == 0) return -1;
  const int16_t b = p_.env.Env.ComParamB[port - 1];
  if ((b & kParityOn) == 0) return 0;
  return (b & kParityEven) != 0 ? 1 : 2;
}

void SystemSettings::SetParityItem(int item) {
  const int port = SelectedPort();
  if (port == 0 || item < 0 || item > 2) return;
  int16_t b = static_cast<int16_t>(p_.env.Env.ComParamB[port - 1] & ~kParityBits);
  if (item == 1) b |= kParityOn | kParityEven;
  if (item == 2) b |= kParityOn;
  p_.env.Env.ComParamB[port - 1] = b;
}

int SystemSettings::StopItem() const {
  const int port = SelectedPort();
  if (port == 0) return -1;
  return (p_.env.Env.ComParamB[port - 1] & kTwoStopBits) != 0 ? 1 : 0;
}

void SystemSettings::SetStopItem(int item) {
  const int port = SelectedPort();
  if (port == 0 || item < 0 || item > 1) return;
  int16_t b = static_cast<int16_t>(p_.env.Env.ComParamB[port - 1] & ~kTwoStopBits);
  if (item == 1) b |= kTwoStopBits;
  p_.env.Env.ComParamB[port - 1] = b;
}

// The flag lives in the INI only (the ENV record has no field for it): written at once, or
// the next start would forget it.
bool SystemSettings::ClearRxData() const {
  return p_.env.DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
}

void SystemSettings::SetClearRxData(bool on) {
  p_.env.WriteBoolBoth(kComPortSection, kClearRxDataKey, on);
  if (p_.env.ReloadHooks.SetClearRxData) p_.env.ReloadHooks.SetClearRxData(on);
}

std::string SystemSettings::OscPortText() const { return std::to_string(p_.remote.OscPort()); }

bool SystemSettings::ApplyOscPort(std::string_view text) {
  if (text.empty()) return false;
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size()) port = -1;
  if (port < 0 || port > kOscPortMax) return false;
  p_.env.WriteIntegerBoth(kOscSection, kLocalPortKey, port);
  if (p_.env.ReloadHooks.SetOscDefaultPort) p_.env.ReloadHooks.SetOscDefaultPort(port);
  return true;
}

// The devices, like ClearRxData, are kept in the INI files only: the index, and the name
// that chooses the device first when it is there.
namespace {

int MidiItem(const IniFile& ini, const std::vector<std::string>& lines, const char* indexKey,
             const char* nameKey) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(MidiDeviceNameOfLine(line));
  const int named = FindMidiDevice(names, ini.ReadString(kMidiPortSection, nameKey, ""));
  return named >= 0 ? named : ini.ReadInteger(kMidiPortSection, indexKey, 0);
}

void StoreMidiItem(EnvironmentData& env, const std::vector<std::string>& lines, int item,
                   const char* indexKey, const char* nameKey) {
  env.WriteIntegerBoth(kMidiPortSection, indexKey, item);
  const std::string name =
      static_cast<std::size_t>(item) < lines.size() ? MidiDeviceNameOfLine(lines[item]) : "";
  env.WriteStringBoth(kMidiPortSection, nameKey, name);
}

}  // namespace

int SystemSettings::MidiOutItem() const {
  return MidiItem(p_.env.DataSetIni, midiOut_, kOutDriverKey, kOutNameKey);
}

int SystemSettings::MidiInItem() const {
  return MidiItem(p_.env.DataSetIni, midiIn_, kInDriverKey, kInNameKey);
}

void SystemSettings::SetMidiOutItem(int item) {
  if (item < 0) return;
  StoreMidiItem(p_.env, midiOut_, item, kOutDriverKey, kOutNameKey);
  if (p_.env.ReloadHooks.ReopenMidiOutput) p_.env.ReloadHooks.ReopenMidiOutput(item);
}

// MTC arrives through the input: time code is released around the change and initialised
// again with its type, so that reading and generating go on with the new device.
void SystemSettings::SetMidiInItem(int item) {
  if (item < 0) return;
  p_.timecode.Release();
  StoreMidiItem(p_.env, midiIn_, item, kInDriverKey, kInNameKey);
  if (p_.env.ReloadHooks.ReopenMidiInput) p_.env.ReloadHooks.ReopenMidiInput(item);
  p_.timecode.Initialise(p_.env.TimeCodeType);
}

int SystemSettings::MscIdItem() const { return p_.env.MSC_ID_No; }

void SystemSettings::SetMscIdItem(int item) {
  if (item < 0 || item >= settings_text::kMscIdItems) return;
  p_.env.MSC_ID_No = item;
}

}  // namespace qzt
