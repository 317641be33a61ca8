#pragma once
// One opened sound: its file, decoded ahead into a ring of stereo frames at the output rate
// by the device's feeder thread, and taken from the ring by the audio callback. The file is
// opened, read and closed by the feeder thread (or by whoever drops the last reference);
// every other member is guarded by the device's mutex.
#include <samplerate.h>
#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qzt {

enum class VoiceMode { Stopped, Playing, Paused };

class SoundVoice {
 public:
  // A voice for the file at `path`, played at `outputRate`; the file is not touched yet.
  static std::shared_ptr<SoundVoice> Create(std::string path, int outputRate);
  ~SoundVoice();
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  // --- under the device mutex ---
  VoiceMode mode = VoiceMode::Stopped;
  // The file waits for the feeder to open it.
  bool Opening() const { return state_ == State::Opening; }
  // The file could not be read as sound.
  bool Failed() const { return state_ == State::Failed; }
  // The result of OpenFile: the length in ms, or -1 when the file did not open.
  void Opened(int64_t lengthMs);
  // 0 while the file is being opened.
  int64_t LengthMs() const { return lengthMs_; }
  // Restarts the ring at `ms`; the feeder seeks the file before it decodes again.
  void Restart(int64_t ms);
  int64_t PositionMs() const;
  // Adds up to `frames` frames to `out` (interleaved stereo); returns the frames taken.
  int MixInto(float* out, int frames, float gain);
  // Room in the ring, in frames; 0 while a restart waits for the feeder.
  int Room() const;
  bool NeedsSeek() const { return seekPending_ && state_ == State::Ready; }
  uint64_t Generation() const { return generation_; }
  // Appends decoded frames of the generation they were decoded for (dropped otherwise).
  void Append(const float* stereo, int frames, uint64_t generation, bool endOfFile);
  bool Finished() const { return endOfFile_ && count_ == 0; }
  bool FullyDecoded() const { return endOfFile_; }
  int64_t SeekTarget() const { return startMs_; }
  void SeekDone() { seekPending_ = false; }

  // --- feeder thread only, outside the device mutex ---
  // Opens the file; its length in ms, or -1 when it cannot be read as sound.
  int64_t OpenFile();
  // Seeks to `ms` of the file (converter reset).
  void SeekFile(int64_t ms);
  // Decodes up to `frames` output frames into `stereo`; sets endOfFile at the end.
  int Decode(float* stereo, int frames, bool& endOfFile);

 private:
  enum class State { Opening, Ready, Failed };
  SoundVoice() = default;
  // Reads the next block of the file as stereo frames at the file's rate; false at its end.
  bool ReadBlock();

  // --- file side (feeder thread) ---
  std::string path_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  int outputRate_ = 44100;
  SRC_STATE* converter_ = nullptr;  // null when the file has the output rate
  double ratio_ = 1.0;              // output frames per file frame
  std::vector<float> readBuffer_;   // one block as the file has it
  std::vector<float> source_;       // the block as stereo frames
  int sourcePos_ = 0, sourceCount_ = 0;
  bool sourceDone_ = false;  // the file has no more frames
  bool decodeDone_ = false;  // and the converter gave out the last of them

  // --- device side (device mutex) ---
  State state_ = State::Opening;
  int64_t lengthMs_ = 0;
  // Ring of interleaved stereo frames.
  std::vector<float> ring_;
  int ringFrames_ = 0;
  int head_ = 0;   // next frame to take
  int count_ = 0;  // frames in the ring
  int64_t startMs_ = 0;
  int64_t takenFrames_ = 0;  // output frames played since the restart
  uint64_t generation_ = 0;
  bool seekPending_ = true;
  bool endOfFile_ = false;
};

}  // namespace qzt
