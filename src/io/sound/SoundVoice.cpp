#include "io/sound/SoundVoice.h"

#include <algorithm>

namespace qzt {

namespace {
constexpr int kReadFrames = 1024;  // file frames per read
// Sound files are converted ahead of time on the feeder thread: a better converter than the
// audio callback could afford.
constexpr int kConverterType = SRC_SINC_MEDIUM_QUALITY;
}  // namespace

std::shared_ptr<SoundVoice> SoundVoice::Create(std::string path, int outputRate) {
  std::shared_ptr<SoundVoice> voice(new SoundVoice());
  voice->path_ = std::move(path);
  voice->outputRate_ = outputRate > 0 ? outputRate : 44100;
  voice->ringFrames_ = voice->outputRate_;  // one second ahead
  voice->ring_.assign(static_cast<std::size_t>(voice->ringFrames_) * 2, 0.0f);
  return voice;
}

SoundVoice::~SoundVoice() {
  if (converter_ != nullptr) src_delete(converter_);
  if (file_ != nullptr) sf_close(file_);
}

int64_t SoundVoice::OpenFile() {
  file_ = sf_open(path_.c_str(), SFM_READ, &info_);
  if (file_ == nullptr || info_.samplerate <= 0 || info_.channels <= 0) return -1;
  if (info_.samplerate != outputRate_) {
    int err = 0;
    converter_ = src_new(kConverterType, 2, &err);
    if (converter_ == nullptr) return -1;
    ratio_ = static_cast<double>(outputRate_) / info_.samplerate;
  }
  readBuffer_.assign(static_cast<std::size_t>(kReadFrames) * info_.channels, 0.0f);
  source_.assign(static_cast<std::size_t>(kReadFrames) * 2, 0.0f);
  return info_.frames * 1000 / info_.samplerate;
}

void SoundVoice::Opened(int64_t lengthMs) {
  if (lengthMs < 0) {
    state_ = State::Failed;
    mode = VoiceMode::Stopped;
    return;
  }
  state_ = State::Ready;
  lengthMs_ = lengthMs;
  startMs_ = std::min(startMs_, lengthMs_);
}

void SoundVoice::Restart(int64_t ms) {
  // While the file opens its length is not known; Opened clamps the start.
  startMs_ = std::max<int64_t>(0, state_ == State::Ready ? std::min(ms, lengthMs_) : ms);
  takenFrames_ = 0;
  head_ = 0;
  count_ = 0;
  endOfFile_ = false;
  seekPending_ = true;
  ++generation_;
}

int64_t SoundVoice::PositionMs() const {
  if (Finished()) return lengthMs_;
  const int64_t at = startMs_ + takenFrames_ * 1000 / outputRate_;
  return state_ == State::Ready ? std::min(lengthMs_, at) : at;
}

int SoundVoice::MixInto(float* out, int frames, float gain) {
  int n = std::min(frames, count_);
  for (int i = 0; i < n; ++i) {
    int at = (head_ + i) % ringFrames_;
    out[2 * i] += ring_[2 * at] * gain;
    out[2 * i + 1] += ring_[2 * at + 1] * gain;
  }
  head_ = (head_ + n) % ringFrames_;
  count_ -= n;
  takenFrames_ += n;
  return n;
}

int SoundVoice::Room() const {
  return seekPending_ || state_ != State::Ready ? 0 : ringFrames_ - count_;
}

void SoundVoice::Append(const float* stereo, int frames, uint64_t generation, bool endOfFile) {
  if (generation != generation_) return;  // decoded for a position given up since
  frames = std::min(frames, ringFrames_ - count_);
  for (int i = 0; i < frames; ++i) {
    int at = (head_ + count_ + i) % ringFrames_;
    ring_[2 * at] = stereo[2 * i];
    ring_[2 * at + 1] = stereo[2 * i + 1];
  }
  count_ += frames;
  if (endOfFile) endOfFile_ = true;
}

void SoundVoice::SeekFile(int64_t ms) {
  sf_count_t frame = static_cast<sf_count_t>(ms) * info_.samplerate / 1000;
  sf_seek(file_, std::min<sf_count_t>(frame, info_.frames), SEEK_SET);
  if (converter_ != nullptr) src_reset(converter_);
  sourcePos_ = sourceCount_ = 0;
  sourceDone_ = false;
  decodeDone_ = false;
}

bool SoundVoice::ReadBlock() {
  sf_count_t got = sf_readf_float(file_, readBuffer_.data(), kReadFrames);
  if (got <= 0) return false;
  for (sf_count_t i = 0; i < got; ++i) {
    const float* frame = &readBuffer_[static_cast<std::size_t>(i) * info_.channels];
    source_[2 * i] = frame[0];
    source_[2 * i + 1] = info_.channels > 1 ? frame[1] : frame[0];
  }
  sourcePos_ = 0;
  sourceCount_ = static_cast<int>(got);
  return true;
}

int SoundVoice::Decode(float* stereo, int frames, bool& endOfFile) {
  int n = 0;
  while (n < frames && !decodeDone_) {
    if (sourcePos_ >= sourceCount_ && !sourceDone_ && !ReadBlock()) sourceDone_ = true;
    const int available = sourceCount_ - sourcePos_;
    if (converter_ == nullptr) {
      if (available == 0) {
        decodeDone_ = sourceDone_;
        continue;
      }
      const int take = std::min(available, frames - n);
      std::copy_n(&source_[2 * static_cast<std::size_t>(sourcePos_)], 2 * take, stereo + 2 * n);
      sourcePos_ += take;
      n += take;
      continue;
    }
    SRC_DATA d{};
    d.data_in = &source_[2 * static_cast<std::size_t>(sourcePos_)];
    d.input_frames = available;
    d.data_out = stereo + 2 * n;
    d.output_frames = frames - n;
    d.end_of_input = sourceDone_ ? 1 : 0;
    d.src_ratio = ratio_;
    if (src_process(converter_, &d) != 0) {
      decodeDone_ = true;
      break;
    }
    sourcePos_ += static_cast<int>(d.input_frames_used);
    n += static_cast<int>(d.output_frames_gen);
    // At the end of the file the converter gives out what it holds until it has nothing left.
    if (sourceDone_ && d.output_frames_gen == 0) decodeDone_ = true;
  }
  endOfFile = decodeDone_;
  return n;
}

}  // namespace qzt
