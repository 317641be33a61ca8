#pragma once
// Audio as the engine sees it: output and input streams whose callbacks run on the audio
// system's own thread. The io layer implements them (PortAudio over JACK or ALSA, or a null
// device whose clock still runs when the machine has no audio device). A stream runs at its
// device's own rate; renderers and capturers see 44100 Hz unless a renderer takes the
// device's rate itself, and the stream converts at its edge.
//
// Callbacks run on the audio thread: they must not lock the engine, allocate or block.
// Samples are 32-bit floats in -1..1, interleaved when there is more than one channel.
//
// The null device has no thread: its clock is the steady clock, and its callbacks run on the
// thread that asks the renderer or capturer for its state (see AudioClockSource).
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace qzt {

constexpr int kAudioSampleRate = 44100;

// A stream without a clock of its own: Pump renders or captures, on the calling thread, the
// frames due since the last call.
class AudioPump {
 public:
  virtual ~AudioPump() = default;
  virtual void Pump() = 0;
};

// The side of a renderer or capturer that a pumped stream attaches to. The renderer or
// capturer calls PumpStream wherever its state is read (a position, finished buffers,
// captured blocks), outside any lock its callback takes, so that the null device's clock is
// up to date when it is asked and costs nothing while no one asks.
class AudioClockSource {
 public:
  virtual ~AudioClockSource() = default;
  // Set by a pumped stream while it runs; null detaches it (waiting for a pump under way).
  void AttachPump(AudioPump* pump) {
    std::lock_guard<std::mutex> lock(pumpMutex_);
    pump_ = pump;
  }

 protected:
  void PumpStream() {
    std::lock_guard<std::mutex> lock(pumpMutex_);
    if (pump_ != nullptr) pump_->Pump();
  }

 private:
  std::mutex pumpMutex_;  // held across a pump: the stream stays while it pumps
  AudioPump* pump_ = nullptr;
};

// Fills each output buffer.
class AudioRenderer : public AudioClockSource {
 public:
  virtual ~AudioRenderer() = default;
  // `frames` frames of `channels` samples each.
  virtual void Render(float* out, std::size_t frames, int channels) = 0;
  // Asked once, before the stream starts, with the device's rate: true when the renderer
  // renders at that rate itself, false when it renders at kAudioSampleRate and the stream
  // converts.
  virtual bool TakesDeviceRate(int rate) { return rate == kAudioSampleRate; }
};

// Takes each captured buffer (mono, at kAudioSampleRate).
class AudioCapturer : public AudioClockSource {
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
  // The device's rate, at which the stream runs.
  virtual int SampleRate() const { return kAudioSampleRate; }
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
  // Why streams that should reach a device go to the null device instead (no host API, no
  // server, no device matching the settings); empty when none does, or when the settings
  // ask for the null device.
  virtual std::string FallbackReason() const { return {}; }
};

}  // namespace qzt
