#pragma once
// Sound playback as the program wires it: the device that opens and mixes the sound files,
// the sender through which the player (engine thread) and the sound file screen (main thread)
// talk to it, the player the engine cycle runs, and the output stream that pulls the mix.
#include <memory>
#include <string>

#include "engine/AudioStreams.h"
#include "engine/Devices.h"
#include "engine/sound/MciSender.h"
#include "engine/sound/SoundPlayer.h"
#include "io/sound/SoundDevice.h"
#include "showdata/ShowData.h"

namespace qzt {

class SoundServices {
 public:
  SoundServices(ShowData& data, SoundRequests& requests, const std::string& programFolder);
  ~SoundServices();
  SoundServices(const SoundServices&) = delete;
  SoundServices& operator=(const SoundServices&) = delete;

  // Opens and starts the output stream (without a sound card a null stream, whose clock runs
  // all the same); false, with the reason in `error`, when no stream could be opened or
  // started: sound cues then fail with an MCI error instead of "playing" silently.
  bool Start(AudioSystem& audio, std::string& error);
  // After the engine stopped: every sound closed, then the stream.
  void Close();

  SoundPlayer& Player() { return player_; }
  MciSender& Sender() { return sender_; }
  bool OutputIsNull() const { return output_ && output_->IsNull(); }

 private:
  SoundDevice device_;
  MciSender sender_{device_};
  SoundPlayer player_;
  std::unique_ptr<AudioStream> output_;  // ends before the device it pulls from
};

}  // namespace qzt
