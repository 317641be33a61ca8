#pragma once
// What the program talks to outside itself: the venue devices (serial ports, contact card,
// SNTP, DMX recorder), the audio system with the MTC sender, time code and sound, the clock
// setter of the contact inputs' clock correction, the Art-Net node with its socket and clock,
// the OLA link, and the remote devices (MIDI, OSC).
//
// The application builds these between the engine's parts (see ApplicationStart.cpp) and
// ends them in the order ~Application gives, between the other stacks' parts: the remote
// devices first, then the network, the audio parts, the venue devices last (the reverse of the
// order below).
#include <memory>

#include "app/DeviceBundle.h"
#include "app/OlaPorts.h"
#include "app/RemoteDevices.h"
#include "app/SoundServices.h"
#include "engine/AudioStreams.h"
#include "engine/ClockSetter.h"
#include "engine/Engine.h"
#include "engine/timecode/MtcThread.h"
#include "engine/timecode/TimecodeUnit.h"
#include "io/ArtnetClock.h"
#include "io/ArtnetSocket.h"
#include "io/ArtnetThread.h"
#include "util/IniFile.h"

namespace qzt {

struct DeviceStack {
  std::unique_ptr<Devices> venue;
  // Audio streams (LTC, sounds), the MTC sender and time code; the sender and the streams
  // end before the audio system.
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<TMtcThread> mtcThread;
  std::unique_ptr<TimecodeUnit> timecode;
  std::unique_ptr<SoundServices> sound;

  // Sets the clock at a contact input's correction to the full hour; made at the first one.
  std::unique_ptr<ClockSetter> clockSetter;

  // The node's clock and socket exist from the start; the node from StartArtnet on.
  std::unique_ptr<SteadyArtnetClock> artnetClock = std::make_unique<SteadyArtnetClock>();
  std::unique_ptr<UdpArtnetSocket> artnetSocket = std::make_unique<UdpArtnetSocket>();
  std::unique_ptr<TArtnetThread> artnet;
  std::unique_ptr<OlaPorts> ola;  // output and input through olad, fed by the node's loop

  // Ended first: its threads (OSC listener, MIDI) end before anything they reach goes.
  std::unique_ptr<RemoteDevices> remote;

  // The audio system from the program settings, the MTC sender on the MIDI output of the
  // remote devices, and time code on both, with received MTC going to it.
  void BuildTimecode(const IniFile& programIni, Engine& engine);
  bool ArtnetRunning() const { return artnet && artnet->Running(); }
  // The node's and OLA's loops stop: nothing calls into the engine from them any more.
  void StopNetwork();
  // OLA, the node, its socket and clock, then the clock setter.
  void ReleaseNetwork();
  // Sound, time code, the MTC sender, then the audio system.
  void ReleaseAudio();
};

}  // namespace qzt
