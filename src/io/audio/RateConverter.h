#pragma once
// The edges of a stream whose device runs at another rate than its renderer or capturer:
// libsamplerate converts, in the audio callback, through buffers sized when the stream opens
// (nothing is allocated per callback).
#include <samplerate.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/AudioStreams.h"

namespace qzt {

// Renders at `sourceRate` and plays at `deviceRate`.
class OutputRateConverter {
 public:
  OutputRateConverter(AudioRenderer& renderer, int channels, int sourceRate, int deviceRate);
  ~OutputRateConverter();
  OutputRateConverter(const OutputRateConverter&) = delete;
  OutputRateConverter& operator=(const OutputRateConverter&) = delete;

  // Empty when the converter is ready, else why not.
  const std::string& Error() const { return error_; }
  // Fills `frames` frames at the device's rate (audio thread).
  void Render(float* out, std::size_t frames);

 private:
  static long Pull(void* self, float** data);

  AudioRenderer& renderer_;
  int channels_;
  double ratio_;
  SRC_STATE* state_ = nullptr;
  std::vector<float> source_;  // one block of the renderer's frames
  std::string error_;
};

// Captures at `deviceRate` and hands `targetRate` on (mono).
class InputRateConverter {
 public:
  InputRateConverter(AudioCapturer& capturer, int deviceRate, int targetRate);
  ~InputRateConverter();
  InputRateConverter(const InputRateConverter&) = delete;
  InputRateConverter& operator=(const InputRateConverter&) = delete;

  const std::string& Error() const { return error_; }
  // Converts `frames` device frames and hands what came out to the capturer (audio thread).
  void Capture(const float* in, std::size_t frames);

 private:
  AudioCapturer& capturer_;
  double ratio_;
  SRC_STATE* state_ = nullptr;
  std::vector<float> converted_;
  std::string error_;
};

}  // namespace qzt
