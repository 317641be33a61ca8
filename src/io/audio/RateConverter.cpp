#include "io/audio/RateConverter.h"

#include <algorithm>
#include <cmath>

namespace qzt {
namespace {

// Frames per block between the converter and the renderer or capturer.
constexpr std::size_t kBlockFrames = 256;
// The streams that convert carry LTC, a two-level signal read by its edges: linear
// interpolation keeps its levels and edges without the ringing of a band-limited converter
// (which would read as a higher level), and is the cheapest in the audio callback. Sound
// files are converted on their own, with a band-limited converter, before they reach a stream.
constexpr int kConverterType = SRC_LINEAR;

}  // namespace

OutputRateConverter::OutputRateConverter(AudioRenderer& renderer, int channels, int sourceRate,
                                         int deviceRate)
    : renderer_(renderer), channels_(channels),
      ratio_(static_cast<double>(deviceRate) / sourceRate),
      source_(kBlockFrames * static_cast<std::size_t>(channels)) {
  int err = 0;
  state_ = src_callback_new(&OutputRateConverter::Pull, kConverterType, channels, &err, this);
  if (state_ == nullptr) error_ = std::string("sample rate converter: ") + src_strerror(err);
}

OutputRateConverter::~OutputRateConverter() {
  if (state_ != nullptr) src_delete(state_);
}

long OutputRateConverter::Pull(void* self, float** data) {
  auto* me = static_cast<OutputRateConverter*>(self);
  me->renderer_.Render(me->source_.data(), kBlockFrames, me->channels_);
  *data = me->source_.data();
  return static_cast<long>(kBlockFrames);
}

void OutputRateConverter::Render(float* out, std::size_t frames) {
  std::size_t done = 0;
  if (state_ != nullptr) {
    while (done < frames) {
      long got = src_callback_read(state_, ratio_, static_cast<long>(frames - done),
                                   out + done * static_cast<std::size_t>(channels_));
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
  }
  std::fill(out + done * static_cast<std::size_t>(channels_),
            out + frames * static_cast<std::size_t>(channels_), 0.0f);
}

InputRateConverter::InputRateConverter(AudioCapturer& capturer, int deviceRate, int targetRate)
    : capturer_(capturer), ratio_(static_cast<double>(targetRate) / deviceRate),
      converted_(static_cast<std::size_t>(std::ceil(kBlockFrames * ratio_)) + 16) {
  int err = 0;
  state_ = src_new(kConverterType, 1, &err);
  if (state_ == nullptr) error_ = std::string("sample rate converter: ") + src_strerror(err);
}

InputRateConverter::~InputRateConverter() {
  if (state_ != nullptr) src_delete(state_);
}

void InputRateConverter::Capture(const float* in, std::size_t frames) {
  if (state_ == nullptr) return;
  std::size_t used = 0;
  while (used < frames) {
    SRC_DATA d{};
    d.data_in = in + used;
    d.input_frames = static_cast<long>(std::min(kBlockFrames, frames - used));
    d.data_out = converted_.data();
    d.output_frames = static_cast<long>(converted_.size());
    d.src_ratio = ratio_;
    if (src_process(state_, &d) != 0) return;
    if (d.output_frames_gen > 0)
      capturer_.Capture(converted_.data(), static_cast<std::size_t>(d.output_frames_gen));
    if (d.input_frames_used == 0 && d.output_frames_gen == 0) return;  // cannot happen; no spin
    used += static_cast<std::size_t>(d.input_frames_used);
  }
}

}  // namespace qzt
