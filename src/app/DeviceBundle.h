#pragma once
// The devices a venue wires up (serial ports, contact card, SNTP client, DMX recorder),
// made in one place from the settings. Each member always exists: a device that is not
// there is a layer with nothing open, so the rest of the program never tests for null.
#include <memory>
#include <string>
#include <vector>

#include "app/SntpClockAdjuster.h"
#include "engine/ClockSetter.h"
#include "engine/Devices.h"
#include "io/contact/ContactCardDevice.h"
#include "io/recorder/DmxRecorder.h"
#include "io/serial/SerialPortSet.h"
#include "io/sntp/SntpAdjustWorker.h"
#include "io/sntp/SntpClient.h"
#include "screens/devices/RecorderAccess.h"
#include "showdata/EnvironmentData.h"

namespace qzt {

// QZT.INI [ComPort] Device1 .. Device8: the terminal device of each port.
inline constexpr const char* kSerialDeviceKeyPrefix = "Device";

// QZT.INI [Contact]: Card (none, gpio, virtual, auto), GpioChip, GpioInputs, GpioOutputs,
// GpioActiveLow, GpioBias.
inline constexpr const char* kContactSection = "Contact";

// QZT.INI [SNTP] MaxStepSeconds: the largest change of the clock an SNTP answer may make.
inline constexpr const char* kSntpMaxStepKey = "MaxStepSeconds";

struct Devices {
  SerialPortSet Serial;
  ContactCardDevice Contacts;
  ContactCardSettings ContactSettings;
  // The SNTP client sets the clock through its own setter (a recording one for dry runs);
  // its adjustments run on the worker's thread.
  std::unique_ptr<ClockSetter> SntpClock;
  std::unique_ptr<SntpClient> Sntp;
  std::unique_ptr<SntpAdjustWorker> SntpWorker;
  std::unique_ptr<SntpClockAdjuster> SntpAdjuster;
  // Steps on the engine's frame clock (20 ms).
  DmxRecorder Recorder;
  // The recorder as its management screen sees it.
  std::unique_ptr<RecorderAccess> RecorderView;

  // The members the cue actions drive (MIDI, sound and the runner are the app's to add).
  CueDevices ForCues();
};

// Reads the device settings and fills the SNTP server list and log; opens nothing.
// dryRunClock: the SNTP client's clock settings are only reported.
std::unique_ptr<Devices> MakeDevices(const EnvironmentData& env, bool dryRunClock);

// At the close: the SNTP server list to both INI files and the log to its file; false when
// a file was not written.
bool SaveSntpSettings(Devices& devices, EnvironmentData& env);

// Probes and opens the serial ports with the codes of the ENV record; returns the lines to
// report for ports that failed for the first time.
std::vector<std::string> ReopenSerialPorts(Devices& devices, const EnvRecord& env);

}  // namespace qzt
