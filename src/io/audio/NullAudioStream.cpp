#include "io/audio/NullAudioStream.h"

#include <algorithm>

namespace qzt {

NullAudioStream::NullAudioStream(int channels, AudioRenderer& renderer, Now now)
    : renderer_(&renderer), now_(std::move(now)), channels_(channels < 1 ? 1 : channels),
      buffer_(kPeriodFrames * static_cast<std::size_t>(channels_)) {}

NullAudioStream::NullAudioStream(AudioCapturer& capturer, Now now)
    : capturer_(&capturer), now_(std::move(now)), buffer_(kPeriodFrames) {}

NullAudioStream::~NullAudioStream() { Stop(); }

AudioClockSource& NullAudioStream::Source() {
  return renderer_ != nullptr ? static_cast<AudioClockSource&>(*renderer_)
                              : static_cast<AudioClockSource&>(*capturer_);
}

bool NullAudioStream::Start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return true;
    running_ = true;
    start_ = now_();
    frames_ = 0;
  }
  Source().AttachPump(this);
  return true;
}

void NullAudioStream::Stop() {
  Source().AttachPump(nullptr);  // waits for a pump under way
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

bool NullAudioStream::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void NullAudioStream::Pump() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return;
  // Frames are counted from the start, so that no rounding error piles up.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now_() - start_).count();
  if (elapsed <= 0) return;
  const uint64_t due = static_cast<uint64_t>(elapsed) * kAudioSampleRate / 1000000000ull;
  if (due <= frames_) return;
  const uint64_t longest = static_cast<uint64_t>(kLongestCatchUp.count()) * kAudioSampleRate;
  if (due - frames_ > longest) frames_ = due - longest;
  while (frames_ < due) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(kPeriodFrames, due - frames_));
    if (renderer_ != nullptr) {
      renderer_->Render(buffer_.data(), n, channels_);
    } else {
      std::fill(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
      capturer_->Capture(buffer_.data(), n);
    }
    frames_ += n;
  }
}

}  // namespace qzt
