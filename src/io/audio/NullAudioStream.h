#pragma once
// The audio device of a machine without one: a thread calls the renderer (or hands the
// capturer silence) one period at a time, paced by absolute deadlines, so that everything
// that counts played or captured samples keeps its clock.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/AudioStreams.h"

namespace qzt {

class NullAudioStream final : public AudioStream {
 public:
  static constexpr std::size_t kPeriodFrames = 441;  // 10 ms

  NullAudioStream(int channels, AudioRenderer& renderer);
  explicit NullAudioStream(AudioCapturer& capturer);
  ~NullAudioStream() override;

  bool Start() override;
  void Stop() override;
  bool Running() const override { return running_.load(); }
  bool IsNull() const override { return true; }

 private:
  void Loop();

  AudioRenderer* renderer_ = nullptr;
  AudioCapturer* capturer_ = nullptr;
  int channels_ = 1;
  std::vector<float> buffer_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qzt
