#pragma once
// Audio as the engine sees it: output and input streams at 44100 Hz whose callbacks run on
// the audio system's own thread. The io layer implements them (PortAudio over JACK or ALSA,
// or a null device whose clock still runs when the machine has no audio device).
//
// Callbacks run on the audio thread: they must not lock the engine, allocate or block.
// Samples are 32-bit floats in -1..1, interleaved when there is more than one channel.
#include <cstddef>
#include <memory>
#include <string>

namespace qzt {

constexpr int kAudioSampleRate = 44100;

// Fills each output buffer.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() = default;
  // `frames` frames of `channels` samples each.
  virtual void Render(float* out, std::size_t frames, int channels) = 0;
};

// Takes each captured buffer (mono).
class AudioCapturer {
 public:
  virtual ~AudioCapturer() = default;
  virtual void Capture(const float* in, std::size_t frames) = 0;
};

// An open stream. Destroying it stops and closes it; after that its callback is never
// called again. Start and Stop wait for the audio system: call them outside the engine lock.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  // True for the null device (no sound leaves or enters the machine).
  virtual bool IsNull() const = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // Opens a stream on the chosen output device (channels 1 or 2). When the machine has no
  // output device at all the stream is a null device; when a device exists but cannot be
  // opened the result is null and LastError() says why.
  virtual std::unique_ptr<AudioStream> OpenOutput(int channels, AudioRenderer& renderer) = 0;
  virtual std::unique_ptr<AudioStream> OpenInput(AudioCapturer& capturer) = 0;
  virtual std::string LastError() const = 0;
  // "JACK", "ALSA" or "null": what the streams run on.
  virtual std::string HostApiName() const = 0;
};

}  // namespace qzt
