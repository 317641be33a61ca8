#include "io/sound/SoundVoice.h"

#include <algorithm>

namespace qzt {

namespace {
constexpr int kRingFrames = kSoundOutputRate;  // one second ahead
constexpr int kReadFrames = 1024;              // source frames per file read
}  // namespace

std::shared_ptr<SoundVoice> SoundVoice::Open(const std::string& path) {
  std::shared_ptr<SoundVoice> voice(new SoundVoice());
  voice->file_ = sf_open(path.c_str(), SFM_READ, &voice->info_);
  if (voice->file_ == nullptr || voice->info_.samplerate <= 0 || voice->info_.channels <= 0)
    return nullptr;
  voice->lengthMs_ = voice->info_.frames * 1000 / voice->info_.samplerate;
  voice->step_ = static_cast<double>(voice->info_.samplerate) / kSoundOutputRate;
  voice->ring_.assign(static_cast<std::size_t>(kRingFrames) * 2, 0.0f);
  voice->readBuffer_.assign(static_cast<std::size_t>(kReadFrames) * voice->info_.channels, 0.0f);
  voice->seekPending_ = true;
  return voice;
}

SoundVoice::~SoundVoice() {
  if (file_ != nullptr) sf_close(file_);
}

void SoundVoice::Restart(int64_t ms) {
  startMs_ = std::clamp<int64_t>(ms, 0, lengthMs_);
  takenFrames_ = 0;
  head_ = 0;
  count_ = 0;
  endOfFile_ = false;
  seekPending_ = true;
  ++generation_;
}

int64_t SoundVoice::PositionMs() const {
  if (Finished()) return lengthMs_;
  return std::min(lengthMs_, startMs_ + takenFrames_ * 1000 / kSoundOutputRate);
}

int SoundVoice::MixInto(float* out, int frames, float gain) {
  int n = std::min(frames, count_);
  for (int i = 0; i < n; ++i) {
    int at = (head_ + i) % kRingFrames;
    out[2 * i] += ring_[2 * at] * gain;
    out[2 * i + 1] += ring_[2 * at + 1] * gain;
  }
  head_ = (head_ + n) % kRingFrames;
  count_ -= n;
  takenFrames_ += n;
  return n;
}

int SoundVoice::Room() const { return seekPending_ ? 0 : kRingFrames - count_; }

void SoundVoice::Append(const float* stereo, int frames, uint64_t generation, bool endOfFile) {
  if (generation != generation_) return;  // decoded for a position given up since
  frames = std::min(frames, kRingFrames - count_);
  for (int i = 0; i < frames; ++i) {
    int at = (head_ + count_ + i) % kRingFrames;
    ring_[2 * at] = stereo[2 * i];
    ring_[2 * at + 1] = stereo[2 * i + 1];
  }
  count_ += frames;
  if (endOfFile) endOfFile_ = true;
}

void SoundVoice::SeekFile(int64_t ms) {
  sf_count_t frame = static_cast<sf_count_t>(ms) * info_.samplerate / 1000;
  sf_seek(file_, std::min<sf_count_t>(frame, info_.frames), SEEK_SET);
  phase_ = 0.0;
  primed_ = false;
  readPos_ = readCount_ = 0;
  sourceDone_ = false;
  decodeDone_ = false;
}

bool SoundVoice::ReadSourceFrame(float& left, float& right) {
  if (readPos_ >= readCount_) {
    if (sourceDone_) return false;
    sf_count_t got = sf_readf_float(file_, readBuffer_.data(), kReadFrames);
    if (got <= 0) {
      sourceDone_ = true;
      return false;
    }
    readCount_ = static_cast<int>(got);
    readPos_ = 0;
  }
  const float* frame = &readBuffer_[static_cast<std::size_t>(readPos_) * info_.channels];
  left = frame[0];
  right = info_.channels > 1 ? frame[1] : frame[0];
  ++readPos_;
  return true;
}

int SoundVoice::Decode(float* stereo, int frames, bool& endOfFile) {
  endOfFile = decodeDone_;
  if (decodeDone_) return 0;
  if (!primed_) {
    if (!ReadSourceFrame(prev_[0], prev_[1])) {
      endOfFile = decodeDone_ = true;
      return 0;
    }
    if (!ReadSourceFrame(next_[0], next_[1])) {
      next_[0] = prev_[0];
      next_[1] = prev_[1];
    }
    primed_ = true;
  }
  int n = 0;
  while (n < frames) {
    while (phase_ >= 1.0) {
      phase_ -= 1.0;
      prev_[0] = next_[0];
      prev_[1] = next_[1];
      if (!ReadSourceFrame(next_[0], next_[1])) {
        endOfFile = decodeDone_ = true;
        return n;
      }
    }
    const float t = static_cast<float>(phase_);
    stereo[2 * n] = prev_[0] + (next_[0] - prev_[0]) * t;
    stereo[2 * n + 1] = prev_[1] + (next_[1] - prev_[1]) * t;
    ++n;
    phase_ += step_;
  }
  return n;
}

}  // namespace qzt
