#pragma once
// The audio side of LTC: the capture ring the input stream fills and the reader empties in
// whole 50 ms blocks, and the four frame buffers the output stream plays while the generator
// refills the ones it finished. Samples cross as 8-bit values (128 = silence). Taking blocks
// or finished buffers brings a null device's clock up to now (AudioClockSource).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/AudioStreams.h"
#include "engine/timecode/LtcFrameWriter.h"

namespace qzt {

constexpr std::size_t kCaptureBlock = 2205;               // 50 ms
constexpr std::size_t kCaptureRingSize = 16 * kCaptureBlock;  // 0.8 s

// 8-bit sample of a float sample, and back.
uint8_t EightBitSample(float f);
float FloatSample(uint8_t u);

// Single producer (the audio thread), single consumer (the engine cycle).
class LtcCaptureRing final : public AudioCapturer {
 public:
  void Capture(const float* in, std::size_t frames) override;

  // Starts or stops taking samples; starting drops what was there.
  void SetCapturing(bool on);
  // Copies all whole blocks captured so far into `out` (room for kCaptureRingSize samples)
  // and returns their number of samples (0 when less than one block is there).
  std::size_t TakeBlocks(uint8_t* out);
  // Samples dropped because the ring was full.
  uint64_t Overruns() const { return overruns_.load(); }

 private:
  std::array<uint8_t, kCaptureRingSize> ring_{};
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
  std::atomic<bool> capturing_{false};
  std::atomic<uint64_t> overruns_{0};
};

// The four LTC frame buffers between the generator (engine cycle) and the output stream.
class LtcPlayback final : public AudioRenderer {
 public:
  static constexpr int kBuffers = 4;
  static constexpr int kFinishedRing = 8;

  void Render(float* out, std::size_t frames, int channels) override;

  // Fills every buffer with silence and queues them all.
  void Start();
  // Drops every queued buffer: the output plays silence.
  void Stop();
  // A buffer the output has finished playing, or -1.
  int TakeFinished();
  uint8_t* Buffer(int index) { return buffers_[static_cast<std::size_t>(index)].data(); }
  // Queues a refilled buffer for playing.
  void Queue(int index);

 private:
  std::mutex mutex_;  // held for a few operations by either side, never while waiting
  std::array<std::array<uint8_t, kLtcFrameSamples>, kBuffers> buffers_{};
  int queued_[kBuffers] = {};
  int queuedCount_ = 0;
  int finished_[kFinishedRing] = {};
  int finishedFirst_ = 0;
  int finishedCount_ = 0;
  int playing_ = -1;
  std::size_t position_ = 0;
};

}  // namespace qzt
