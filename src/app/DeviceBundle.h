#pragma once
// The devices a venue wires up (serial ports, contact card, SNTP client, DMX recorder),
// made in one place from the settings. Each member always exists: a device that is not
// there is a layer with nothing open, so the rest of the program never tests for null.
#include <memory>
#include <string>
#include <vector>

#include "engine/Devices.h"
#include "io/contact/ContactCardDevice.h"
#include "io/serial/SerialPortSet.h"
#include "showdata/EnvironmentData.h"

namespace qzt {

// QZT.INI [ComPort] Device1 .. Device8: the terminal device of each port.
inline constexpr const char* kSerialDeviceKeyPrefix = "Device";

// QZT.INI [Contact]: Card (auto, gpio, virtual, none), GpioChip, GpioInputs, GpioOutputs.
inline constexpr const char* kContactSection = "Contact";

struct Devices {
  SerialPortSet Serial;
  ContactCardDevice Contacts;
  ContactCardSettings ContactSettings;

  // The members the cue actions drive (MIDI, sound and the runner are the app's to add).
  CueDevices ForCues();
};

// Reads the device settings; opens nothing.
std::unique_ptr<Devices> MakeDevices(const EnvironmentData& env);

// Probes and opens the serial ports with the codes of the ENV record; returns the lines to
// report for ports that failed for the first time.
std::vector<std::string> ReopenSerialPorts(Devices& devices, const EnvRecord& env);

}  // namespace qzt
