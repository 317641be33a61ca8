#include "app/bundles/DeviceStack.h"

#include "io/audio/AudioSettings.h"
#include "io/audio/PortAudioSystem.h"

namespace qzt {

void DeviceStack::BuildTimecode(const IniFile& programIni, Engine& engine) {
  // MTC goes out through the MIDI output and comes in from the MIDI input (the reader takes
  // quarter frames only while it reads MTC).
  audio = std::make_unique<PortAudioSystem>(ReadAudioSettings(programIni));
  mtcThread = std::make_unique<TMtcThread>(&remote->Midi());
  timecode = std::make_unique<TimecodeUnit>(engine, audio.get(), mtcThread.get());
  remote->SetMtcSink(timecode.get());
}

void DeviceStack::StopNetwork() {
  if (artnet) artnet->Terminate();
  if (ola) ola->Terminate();
}

void DeviceStack::ReleaseNetwork() {
  ola.reset();
  artnet.reset();
  artnetSocket.reset();
  artnetClock.reset();
  clockSetter.reset();
}

void DeviceStack::ReleaseAudio() {
  sound.reset();
  timecode.reset();
  mtcThread.reset();
  audio.reset();
}

}  // namespace qzt
