#include "app/DeviceBundle.h"

#include <cstring>

namespace qzt {

CueDevices Devices::ForCues() {
  CueDevices cue;
  cue.Serial = &Serial;
  cue.Contacts = &Contacts;
  return cue;
}

std::unique_ptr<Devices> MakeDevices(const EnvironmentData& env) {
  auto devices = std::make_unique<Devices>();
  for (int port = 1; port <= kSerialPorts; ++port) {
    devices->Serial.SetDevicePath(
        port, env.ProgramIni.ReadString(kComPortSection,
                                        kSerialDeviceKeyPrefix + std::to_string(port),
                                        DefaultSerialDevicePath(port)));
  }
  ContactCardSettings& c = devices->ContactSettings;
  const IniFile& ini = env.ProgramIni;
  c.Card = ini.ReadString(kContactSection, "Card", c.Card);
  c.GpioChip = ini.ReadString(kContactSection, "GpioChip", c.GpioChip);
  c.GpioInputs = ParseLineList(ini.ReadString(kContactSection, "GpioInputs", "0,1,2,3,4,5,6,7"));
  c.GpioOutputs =
      ParseLineList(ini.ReadString(kContactSection, "GpioOutputs", "8,9,10,11,12,13,14,15"));
  c.ProgramFolder = env.DataFolder;
  return devices;
}

std::vector<std::string> ReopenSerialPorts(Devices& devices, const EnvRecord& env) {
  // The record is packed: its arrays are copied out before use.
  int16_t a[kSerialPorts], b[kSerialPorts];
  std::memcpy(a, reinterpret_cast<const char*>(&env) + offsetof(EnvRecord, ComParamA), sizeof a);
  std::memcpy(b, reinterpret_cast<const char*>(&env) + offsetof(EnvRecord, ComParamB), sizeof b);
  devices.Serial.ReopenSerialPorts(a, b);
  return devices.Serial.TakeNewFailures();
}

}  // namespace qzt
