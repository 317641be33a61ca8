#pragma once
// One opened sound: its file, decoded ahead into a ring of stereo frames at the output rate
// by the device's feeder thread, and taken from the ring by the audio callback. Every member
// but the file is guarded by the device's mutex; the file is read by the feeder thread alone
// (and opened and closed by whoever creates and drops the last reference).
#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qzt {

inline constexpr int kSoundOutputRate = 44100;

enum class VoiceMode { Stopped, Playing, Paused };

class SoundVoice {
 public:
  // Opens the file; null when it cannot be read as sound.
  static std::shared_ptr<SoundVoice> Open(const std::string& path);
  ~SoundVoice();
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  int64_t LengthMs() const { return lengthMs_; }

  // --- under the device mutex ---
  VoiceMode mode = VoiceMode::Stopped;
  // Restarts the ring at `ms`; the feeder seeks the file before it decodes again.
  void Restart(int64_t ms);
  int64_t PositionMs() const;
  // Adds up to `frames` frames to `out` (interleaved stereo); returns the frames taken.
  int MixInto(float* out, int frames, float gain);
  // Room in the ring, in frames; 0 while a restart waits for the feeder.
  int Room() const;
  bool NeedsSeek() const { return seekPending_; }
  uint64_t Generation() const { return generation_; }
  // Appends decoded frames of the generation they were decoded for (dropped otherwise).
  void Append(const float* stereo, int frames, uint64_t generation, bool endOfFile);
  bool Finished() const { return endOfFile_ && count_ == 0; }
  bool FullyDecoded() const { return endOfFile_; }

  // --- feeder thread only, outside the device mutex ---
  // Seeks to `ms` of the file (resampler reset).
  void SeekFile(int64_t ms);
  // Decodes up to `frames` output frames into `stereo`; sets endOfFile at the end.
  int Decode(float* stereo, int frames, bool& endOfFile);
  int64_t SeekTarget() const { return startMs_; }
  void SeekDone() { seekPending_ = false; }

 private:
  SoundVoice() = default;
  bool ReadSourceFrame(float& left, float& right);

  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  int64_t lengthMs_ = 0;

  // Ring of interleaved stereo frames.
  std::vector<float> ring_;
  int head_ = 0;   // next frame to take
  int count_ = 0;  // frames in the ring
  int64_t startMs_ = 0;
  int64_t takenFrames_ = 0;  // output frames played since the restart
  uint64_t generation_ = 0;
  bool seekPending_ = false;
  bool endOfFile_ = false;

  // Linear resampler from the file's rate to the output rate.
  double step_ = 1.0;   // source frames per output frame
  double phase_ = 0.0;  // position between prev_ and next_
  float prev_[2] = {0, 0};
  float next_[2] = {0, 0};
  bool primed_ = false;
  std::vector<float> readBuffer_;
  int readPos_ = 0, readCount_ = 0;
  bool sourceDone_ = false;  // the file has no more frames
  bool decodeDone_ = false;  // and the last of them was resampled
};

}  // namespace qzt
