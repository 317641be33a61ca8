#pragma once
// An audio sink in tests that no one here wrote the reading of: a JACK client with one input
// port ("in") that records what reaches it, at the server's rate, up to a capacity set
// beforehand (nothing is allocated in its cycle).
#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qzt {

class JackAudioRecorder {
 public:
  explicit JackAudioRecorder(std::size_t capacity) : samples_(capacity) {
    client_ = jack_client_open("qzt-recorder", JackNoStartServer, nullptr);
    if (!client_) return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackAudioRecorder::Process, this);
    ok_ = in_ && jack_activate(client_) == 0;
  }
  ~JackAudioRecorder() {
    if (client_) {
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  JackAudioRecorder(const JackAudioRecorder&) = delete;
  JackAudioRecorder& operator=(const JackAudioRecorder&) = delete;

  bool ok() const { return ok_; }
  int SampleRate() const { return client_ ? static_cast<int>(jack_get_sample_rate(client_)) : 0; }
  bool Full() const { return count_.load() >= samples_.size(); }

  // What was recorded as 8-bit unsigned samples (128 is silence), as LTC decoders read them.
  std::vector<uint8_t> EightBit() const {
    std::vector<uint8_t> out(count_.load());
    for (std::size_t i = 0; i < out.size(); ++i) {
      const long v = static_cast<long>(samples_[i] * 128.0f + 128.5f);
      out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return out;
  }

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackAudioRecorder*>(arg);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_, frames));
    std::size_t at = self->count_.load();
    for (jack_nframes_t i = 0; i < frames && at < self->samples_.size(); ++i)
      self->samples_[at++] = in[i];
    self->count_.store(at);
    return 0;
  }

  std::vector<float> samples_;
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  bool ok_ = false;
  std::atomic<std::size_t> count_{0};
};

}  // namespace qzt
