#pragma once
// Where the audio streams go: the host API and the devices, from the program's INI file
// (section [Audio]). Empty names take the host API's default device.
#include <string>

namespace qzt {

class IniFile;

struct AudioSettings {
  // "" chooses JACK when a JACK server runs, ALSA otherwise; "jack", "alsa" or "null"
  // force one (null: no sound leaves or enters the machine, the clocks still run).
  std::string HostApi;
  // A device whose name contains this text (case-sensitive); empty: the default device.
  std::string OutputDevice;
  std::string InputDevice;
};

inline constexpr const char* kAudioSection = "Audio";

AudioSettings ReadAudioSettings(const IniFile& ini);

}  // namespace qzt
