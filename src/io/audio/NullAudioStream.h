#pragma once
// The audio device of a machine without one. It has no thread: while it runs, its clock is
// the steady clock, and whenever the renderer or capturer is asked for its state it renders
// (or hands the capturer silence) the frames due since the last time, so that everything that
// counts played or captured samples keeps its clock, and an idle stream costs nothing.
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/AudioStreams.h"

namespace qzt {

class NullAudioStream final : public AudioStream, private AudioPump {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  static constexpr std::size_t kPeriodFrames = 441;  // 10 ms: frames per callback
  // No one asked for longer than this: the frames before it are skipped, not rendered.
  static constexpr std::chrono::seconds kLongestCatchUp{1};

  NullAudioStream(int channels, AudioRenderer& renderer, Now now = &Clock::now);
  explicit NullAudioStream(AudioCapturer& capturer, Now now = &Clock::now);
  ~NullAudioStream() override;

  bool Start() override;
  void Stop() override;
  bool Running() const override;
  bool IsNull() const override { return true; }

 private:
  void Pump() override;
  AudioClockSource& Source();

  AudioRenderer* renderer_ = nullptr;
  AudioCapturer* capturer_ = nullptr;
  Now now_;
  int channels_ = 1;
  mutable std::mutex mutex_;  // the clock; held while pumping
  std::vector<float> buffer_;
  bool running_ = false;
  Clock::time_point start_{};
  uint64_t frames_ = 0;  // frames rendered or captured since the start
};

}  // namespace qzt
