#pragma once
// An audio source in tests that no one here wrote the signal of: a JACK client with one output
// port ("out") that plays the samples it is given once, in real time, then silence. Needs a
// running JACK server (JackServer) at the samples' rate.
#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qzt {

class JackAudioPlayer {
 public:
  // 8-bit unsigned samples (128 is silence), as LTC encoders write them.
  explicit JackAudioPlayer(const std::vector<uint8_t>& samples) {
    samples_.reserve(samples.size());
    for (uint8_t s : samples) samples_.push_back((static_cast<float>(s) - 128.0f) / 128.0f);
    client_ = jack_client_open("qzt-player", JackNoStartServer, nullptr);
    if (!client_) return;
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackAudioPlayer::Process, this);
    ok_ = out_ && jack_activate(client_) == 0;
  }
  ~JackAudioPlayer() {
    if (client_) {
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  JackAudioPlayer(const JackAudioPlayer&) = delete;
  JackAudioPlayer& operator=(const JackAudioPlayer&) = delete;

  bool ok() const { return ok_; }
  std::string PortName() const { return jack_port_name(out_); }
  int SampleRate() const { return client_ ? static_cast<int>(jack_get_sample_rate(client_)) : 0; }

  // Playing starts with the next cycle; until then the port is silent.
  void Play() { playing_.store(true); }
  bool Finished() const { return position_.load() >= samples_.size(); }
  // The samples handed to the server so far.
  std::size_t Played() const { return position_.load(); }

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackAudioPlayer*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(self->out_, frames));
    std::size_t at = self->position_.load();
    for (jack_nframes_t i = 0; i < frames; ++i) {
      const bool sounding = self->playing_.load() && at < self->samples_.size();
      out[i] = sounding ? self->samples_[at++] : 0.0f;
    }
    self->position_.store(at);
    return 0;
  }

  std::vector<float> samples_;
  jack_client_t* client_ = nullptr;
  jack_port_t* out_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> playing_{false};
  std::atomic<std::size_t> position_{0};
};

}  // namespace qzt
