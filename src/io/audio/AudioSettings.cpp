#include "io/audio/AudioSettings.h"

#include "util/IniFile.h"

namespace qzt {

AudioSettings ReadAudioSettings(const IniFile& ini) {
  AudioSettings s;
  s.HostApi = ini.ReadString(kAudioSection, "HostApi", "");
  s.OutputDevice = ini.ReadString(kAudioSection, "OutputDevice", "");
  s.InputDevice = ini.ReadString(kAudioSection, "InputDevice", "");
  return s;
}

}  // namespace qzt
