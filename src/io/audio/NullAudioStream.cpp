#include "io/audio/NullAudioStream.h"

#include <algorithm>

namespace qzt {

NullAudioStream::NullAudioStream(int channels, AudioRenderer& renderer)
    : renderer_(&renderer), channels_(channels < 1 ? 1 : channels),
      buffer_(kPeriodFrames * static_cast<std::size_t>(channels_)) {}

NullAudioStream::NullAudioStream(AudioCapturer& capturer)
    : capturer_(&capturer), buffer_(kPeriodFrames) {}

NullAudioStream::~NullAudioStream() { Stop(); }

bool NullAudioStream::Start() {
  if (running_.load()) return true;
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void NullAudioStream::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

void NullAudioStream::Loop() {
  using Clock = std::chrono::steady_clock;
  // The period in nanoseconds is not whole; deadlines are computed from the frame count so
  // that no rounding error piles up.
  const Clock::time_point start = Clock::now();
  uint64_t frames = 0;
  while (!stop_.load()) {
    if (renderer_ != nullptr) {
      renderer_->Render(buffer_.data(), kPeriodFrames, channels_);
    } else {
      std::fill(buffer_.begin(), buffer_.end(), 0.0f);
      capturer_->Capture(buffer_.data(), kPeriodFrames);
    }
    frames += kPeriodFrames;
    auto due = start + std::chrono::nanoseconds(frames * 1000000000ull / kAudioSampleRate);
    std::this_thread::sleep_until(due);
  }
}

}  // namespace qzt
