// The dialog's life (show, close, help) and the tabs "全般" and "DMX".
#include "app/settings/SystemSettings.h"

#include <cstdio>

#include "app/settings/SystemSettingsTexts.h"
#include "engine/AreaTable.h"
#include "app/OlaPorts.h"
#include "io/ArtnetNodeTable.h"
#include "showdata/DataSetFiles.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// Item i of the time display stores this TimeUnit; the order is its own inverse.
constexpr int kTimeUnitOfItem[] = {0, 1, 3, 2};
constexpr int kPortAddressMax = 0x7FFF;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

SystemSettings::SystemSettings(SystemSettingsParts parts) : p_(std::move(parts)) {}

void SystemSettings::Show() {
  serialPorts_.clear();
  for (int port = 1; port <= kSerialPorts; ++port)
    if (p_.devices.Serial.PortExists(port)) serialPorts_.push_back(port);
  serialItem_ = serialPorts_.empty() ? -1 : 0;
  midiOut_ = p_.remote.Midi().ListMidiOutDevices();
  midiIn_ = p_.remote.Midi().ListMidiInDevices();
  // The timer lists the nodes at its next tick.
  nodeLines_.clear();
  if (p_.artnet) p_.artnet->SetNodesChanged();
  servers_ = p_.devices.Sntp->Servers();
  serverItem_ = -1;
}

void SystemSettings::Close() {
  StoreServers();
  for (const std::string& line : ReopenSerialPorts(p_.devices, p_.env.Env)) p_.host.Report(line);
  WriteSettings();
}

void SystemSettings::WriteSettings() {
  if (p_.env.IsReadOnly()) return;
  std::vector<std::string> failed;
  p_.env.SaveIniSettings(&failed);
  if (!p_.env.WriteSntpServerList(p_.devices.Sntp->Servers()))
    failed.push_back(p_.env.DataSetIni.Path());
  // What the ENV record keeps of the runner is read under the lock; the disk waits outside.
  EnvRecord record;
  p_.engine.WithLock([&](Composition&) {
    const LastRunParams last = p_.lastManualRun ? p_.lastManualRun() : p_.env.Env.LastRun;
    PrepareEnvForSave(p_.env.Env, p_.env.EnvSaveInputFor(last));
    record = p_.env.Env;
  });
  if (!WriteEnvFile(p_.env.DataFolder, record))
    failed.push_back(DataFilePath(p_.env.DataFolder, DataFile::Env));
  for (const std::string& path : failed) p_.host.Report(settings_text::kSaveFailed + path);
}

void SystemSettings::Help() { p_.services.OpenHelp(settings_text::kHelpContext); }

// ---------------------------------------------------------------- 全般

int SystemSettings::TimeCodeItem() const { return p_.env.TimeCodeType == TimeCodeMtc ? 1 : 0; }

void SystemSettings::SetTimeCodeItem(int item) {
  if (item != 0 && item != 1) return;
  p_.timecode.Release();
  p_.env.TimeCodeType = item;
  p_.timecode.Initialise(item);
  if (!p_.timecode.AudioError().empty()) p_.host.Report("time code: " + p_.timecode.AudioError());
}

std::vector<std::string> SystemSettings::AreaItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < kAreaCount; ++i) {
    std::string name = AreaName(i);
    if (name.empty()) break;
    items.push_back(std::move(name));
  }
  return items;
}

int SystemSettings::AreaItem() const { return IsValidAreaNo(p_.env.AreaNo) ? p_.env.AreaNo : -1; }

std::string SystemSettings::AreaLabel() const {
  if (!IsValidAreaNo(p_.env.AreaNo)) return "";
  const AreaEntry& area = AreaTable()[p_.env.AreaNo];
  char text[64];
  std::snprintf(text, sizeof text, " (%6.2f/%6.2f)", area.Longitude, area.Latitude);
  return text;
}

void SystemSettings::SetAreaItem(int item) {
  if (!IsValidAreaNo(item)) return;
  p_.env.AreaNo = item;
  InputSettingsChanged();
}

int SystemSettings::TimeUnitOfItem(int item) {
  return item >= 0 && item < 4 ? kTimeUnitOfItem[item] : 0;
}

int SystemSettings::ItemOfTimeUnit(int timeUnit) {
  return timeUnit >= 0 && timeUnit < 4 ? kTimeUnitOfItem[timeUnit] : -1;
}

int SystemSettings::TimeUnitItem() const { return ItemOfTimeUnit(p_.env.Env.TimeUnit); }

void SystemSettings::SetTimeUnitItem(int item) {
  if (item < 0 || item >= 4) return;
  const int timeUnit = TimeUnitOfItem(item);
  p_.engine.WithLock([&](Composition&) {
    p_.env.Env.TimeUnit = static_cast<int16_t>(timeUnit);
    p_.timecode.SetTimeUnit(timeUnit);
  });
}

int SystemSettings::ContactModeItem() const { return p_.env.Env.ExtInputs != 0 ? 1 : 0; }

void SystemSettings::SetContactModeItem(int item) {
  if (item != 0 && item != 1) return;
  p_.engine.WithLock([&](Composition&) {
    p_.env.Env.ExtInputs = static_cast<int16_t>(item);
    if (p_.applyInputSettings) p_.applyInputSettings();
  });
}

int SystemSettings::InputWidthItem() const { return p_.env.Env.InputWidth != 0 ? 1 : 0; }

void SystemSettings::SetInputWidthItem(int item) {
  if (item != 0 && item != 1) return;
  p_.engine.WithLock([&](Composition&) {
    p_.env.Env.InputWidth = static_cast<int16_t>(item);
    if (p_.applyInputSettings) p_.applyInputSettings();
  });
}

void SystemSettings::InputSettingsChanged() {
  p_.engine.WithLock([&](Composition&) {
    if (p_.applyInputSettings) p_.applyInputSettings();
  });
}

bool SystemSettings::AutoStart() const { return p_.env.Env.AutoStart != 0; }
void SystemSettings::SetAutoStart(bool on) { p_.env.Env.AutoStart = on ? 1 : 0; }

bool SystemSettings::Buzzer() const { return p_.env.Env.Buzzer == 1; }
void SystemSettings::SetBuzzer(bool on) {
  p_.env.Env.Buzzer = on ? 1 : 0;
  p_.env.BeepOn = on;
  p_.screen.SetBeep(on);
}

bool SystemSettings::AskClose() const { return !p_.env.NotAskClose; }
void SystemSettings::SetAskClose(bool on) { p_.env.NotAskClose = !on; }

bool SystemSettings::HoldBySpace() const { return p_.env.HoldBySpace; }
void SystemSettings::SetHoldBySpace(bool on) { p_.env.HoldBySpace = on; }

// ---------------------------------------------------------------- DMX

PortAddressItems SystemSettings::SplitPortAddress(int portAddress) {
  const int a = Clamp(portAddress, 0, kPortAddressMax);
  return PortAddressItems{a / 256, (a / 16) % 16, a % 16};
}

int SystemSettings::JoinPortAddress(const PortAddressItems& items) {
  return Clamp(items.net, 0, settings_text::kNetItems - 1) * 256 +
         Clamp(items.subNet, 0, 15) * 16 + Clamp(items.universe, 0, 15);
}

PortAddressItems SystemSettings::OutputPortAddress() const { return SplitPortAddress(p_.env.TxUniverse); }
PortAddressItems SystemSettings::InputPortAddress() const { return SplitPortAddress(p_.env.RxUniverse); }

void SystemSettings::SetOutputPortAddress(const PortAddressItems& items) {
  p_.env.TxUniverse = JoinPortAddress(items);
  if (p_.artnet) p_.artnet->SetOutUniverse(0, static_cast<uint32_t>(p_.env.TxUniverse));
}

void SystemSettings::SetInputPortAddress(const PortAddressItems& items) {
  p_.env.RxUniverse = JoinPortAddress(items);
  if (p_.artnet) p_.artnet->SetInUniverse(0, static_cast<uint32_t>(p_.env.RxUniverse));
}

std::string SystemSettings::OlaUniversesText() const {
  namespace st = settings_text;
  const OlaSettings ola = OlaSettings::Read(p_.env.ProgramIni);
  std::string text = st::kOlaPrefix;
  if (!ola.Any()) return text + st::kOlaOff;
  if (ola.Output) text += st::kOlaOutput + std::to_string(ola.OutputUniverse);
  if (ola.Output && ola.Input) text += " / ";
  if (ola.Input) text += st::kOlaInput + std::to_string(ola.InputUniverse);
  return text;
}

std::string SystemSettings::IpAddressText() const {
  return std::string(settings_text::kIpAddressPrefix) + (p_.artnet ? p_.artnet->LocalIpText() : "");
}

bool SystemSettings::PollNodes() {
  if (!p_.artnet || !p_.artnet->NodesChanged()) return false;
  p_.artnet->ListNodes(nodeLines_);
  return true;
}

void SystemSettings::ScanNodes() {
  nodeLines_.clear();
  if (!p_.artnet) return;
  p_.artnet->ResetNodes();
  p_.artnet->SendPoll();
}

bool SystemSettings::CanShowNode(int item) const {
  return item >= 0 && item < static_cast<int>(nodeLines_.size());
}

std::string SystemSettings::NodeDetails(int item) const {
  if (!CanShowNode(item) || !p_.artnet) return "";
  const std::vector<ArtNode> nodes = p_.artnet->Nodes();
  if (item >= static_cast<int>(nodes.size())) return "";
  const ArtNode& n = nodes[item];
  char text[512];
  std::snprintf(text, sizeof text,
                "IPアドレス: %u.%u.%u.%u\nポート: %u\nNet: %u  Sub-Net: %X\n"
                "入力ポート Universe: %X %X %X %X\n出力ポート Universe: %X %X %X %X\n",
                n.Ip[0], n.Ip[1], n.Ip[2], n.Ip[3], n.Port[0] | (n.Port[1] << 8), n.Net & 0x7F,
                n.SubNet & 0x0F, n.SwIn[0] & 0x0F, n.SwIn[1] & 0x0F, n.SwIn[2] & 0x0F,
                n.SwIn[3] & 0x0F, n.SwOut[0] & 0x0F, n.SwOut[1] & 0x0F, n.SwOut[2] & 0x0F,
                n.SwOut[3] & 0x0F);
  return "ショートネーム: " + ReadSjisField(n.ShortName, sizeof n.ShortName) +
         "\nロングネーム: " + ReadSjisField(n.LongName, sizeof n.LongName) + "\n" + text +
         "ノードレポート: " + ReadSjisField(n.NodeReport, sizeof n.NodeReport);
}

}  // namespace qzt
