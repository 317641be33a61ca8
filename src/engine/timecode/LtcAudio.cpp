#include "engine/timecode/LtcAudio.h"

#include <algorithm>
#include <cmath>

namespace qzt {

uint8_t EightBitSample(float f) {
  long v = std::lround(f * 128.0f) + 128;
  return static_cast<uint8_t>(std::clamp(v, 0L, 255L));
}

float FloatSample(uint8_t u) { return (static_cast<int>(u) - 128) / 128.0f; }

// ---------------------------------------------------------------- capture

void LtcCaptureRing::Capture(const float* in, std::size_t frames) {
  if (!capturing_.load(std::memory_order_acquire)) return;
  uint64_t w = written_.load(std::memory_order_relaxed);
  const uint64_t r = read_.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < frames; ++i) {
    if (w - r >= kCaptureRingSize) {
      overruns_.fetch_add(frames - i, std::memory_order_relaxed);
      break;
    }
    ring_[w % kCaptureRingSize] = EightBitSample(in[i]);
    ++w;
  }
  written_.store(w, std::memory_order_release);
}

void LtcCaptureRing::SetCapturing(bool on) {
  PumpStream();  // what a null input owes until now is not captured
  if (on) read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  capturing_.store(on, std::memory_order_release);
}

std::size_t LtcCaptureRing::TakeBlocks(uint8_t* out) {
  PumpStream();
  const uint64_t w = written_.load(std::memory_order_acquire);
  uint64_t r = read_.load(std::memory_order_relaxed);
  const std::size_t available = static_cast<std::size_t>(w - r) / kCaptureBlock * kCaptureBlock;
  for (std::size_t i = 0; i < available; ++i) out[i] = ring_[(r + i) % kCaptureRingSize];
  read_.store(r + available, std::memory_order_release);
  return available;
}

// ---------------------------------------------------------------- playback

void LtcPlayback::Render(float* out, std::size_t frames, int channels) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t done = 0;
  while (done < frames) {
    if (playing_ < 0) {
      if (queuedCount_ == 0) break;
      playing_ = queued_[0];
      std::copy(queued_ + 1, queued_ + queuedCount_, queued_);
      --queuedCount_;
      position_ = 0;
    }
    const uint8_t* samples = buffers_[static_cast<std::size_t>(playing_)].data();
    const std::size_t n = std::min(frames - done, kLtcFrameSamples - position_);
    for (std::size_t i = 0; i < n; ++i) {
      const float v = FloatSample(samples[position_ + i]);
      for (int c = 0; c < channels; ++c) out[(done + i) * channels + c] = v;
    }
    done += n;
    position_ += n;
    if (position_ == kLtcFrameSamples) {
      if (finishedCount_ < kFinishedRing) {
        finished_[(finishedFirst_ + finishedCount_) % kFinishedRing] = playing_;
        ++finishedCount_;
      }
      playing_ = -1;
    }
  }
  std::fill(out + done * channels, out + frames * channels, 0.0f);
}

void LtcPlayback::Start() {
  PumpStream();  // what a null output owes until now plays before the new buffers
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& b : buffers_) b.fill(0x80);
  for (int i = 0; i < kBuffers; ++i) queued_[i] = i;
  queuedCount_ = kBuffers;
  finishedCount_ = 0;
  playing_ = -1;
}

void LtcPlayback::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  queuedCount_ = 0;
  finishedCount_ = 0;
  playing_ = -1;
}

int LtcPlayback::TakeFinished() {
  PumpStream();
  std::lock_guard<std::mutex> lock(mutex_);
  if (finishedCount_ == 0) return -1;
  int index = finished_[finishedFirst_];
  finishedFirst_ = (finishedFirst_ + 1) % kFinishedRing;
  --finishedCount_;
  return index;
}

void LtcPlayback::Queue(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= kBuffers || queuedCount_ == kBuffers) return;
  queued_[queuedCount_++] = index;
}

}  // namespace qzt
