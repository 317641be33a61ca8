#pragma once
// Keeps a program started by a test away from this machine's own serial ports. Without a
// device in QZT.INI the program opens /dev/ttyS0 .. /dev/ttyS7, and a cue would send its
// bytes to whatever equipment is wired there. Call it on the program folder before the
// program starts; the keys are merged into QZT.INI, so settings written before or after
// it stay.
#include <gtest/gtest.h>

#include <string>

#include "app/Application.h"
#include "app/DeviceBundle.h"
#include "engine/Devices.h"
#include "showdata/EnvironmentData.h"
#include "util/FileIo.h"
#include "util/IniFile.h"

namespace qzt {

// The device every port is pointed at: a name inside the folder that nothing creates.
inline std::string MissingSerialDevice(const std::string& folder) {
  return WithTrailingSeparator(folder) + "no-tty";
}

inline void KeepOffRealSerialPorts(const std::string& folder) {
  IniFile ini(ProgramIniPath(folder));
  for (int port = 1; port <= kSerialPorts; ++port) {
    if (!ini.WriteString(kComPortSection, kSerialDeviceKeyPrefix + std::to_string(port),
                         MissingSerialDevice(folder)))
      ADD_FAILURE() << "serial port " << port << " could not be kept off in " << ini.Path();
  }
}

// The options of a program that a test starts in `folder`: a new data set when none loads,
// no Art-Net socket, clock corrections only reported, and the serial ports kept off.
inline AppOptions TestProgramOptions(const std::string& folder) {
  KeepOffRealSerialPorts(folder);
  AppOptions options;
  options.ProgramFolder = folder;
  options.InitIfMissing = true;
  options.StartArtnet = false;
  options.DryRunClock = true;
  return options;
}

}  // namespace qzt
