#pragma once
// The audio system on PortAudio: JACK where a JACK server runs (or when the settings ask for
// it), ALSA otherwise; a null device when the chosen host API has no device of the kind
// asked for, and FallbackReason says so. Streams run at their device's own rate. One object
// per program; PortAudio is initialised while it lives.
#include <string>

#include "engine/AudioStreams.h"
#include "io/audio/AudioSettings.h"

namespace qzt {

class PortAudioSystem final : public AudioSystem {
 public:
  explicit PortAudioSystem(const AudioSettings& settings);
  ~PortAudioSystem() override;
  PortAudioSystem(const PortAudioSystem&) = delete;
  PortAudioSystem& operator=(const PortAudioSystem&) = delete;

  std::unique_ptr<AudioStream> OpenOutput(int channels, AudioRenderer& renderer) override;
  std::unique_ptr<AudioStream> OpenInput(AudioCapturer& capturer) override;
  std::string LastError() const override { return lastError_; }
  std::string HostApiName() const override { return hostApiName_; }
  std::string FallbackReason() const override { return fallback_; }

  // The chosen devices (PortAudio indexes, -1 none): for tests and the log.
  int OutputDevice() const { return outputDevice_; }
  int InputDevice() const { return inputDevice_; }

 private:
  bool initialised_ = false;
  int hostApi_ = -1;
  int outputDevice_ = -1;
  int inputDevice_ = -1;
  std::string hostApiName_ = "null";
  std::string lastError_;
  std::string fallback_;
};

}  // namespace qzt
