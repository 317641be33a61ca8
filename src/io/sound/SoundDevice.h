#pragma once
// The sound device behind the command strings: opens sound files (WAV, MP3, whatever the
// installed libsndfile reads) under aliases, plays them from a position, pauses, resumes,
// stops and reports mode, position and length in milliseconds. A feeder thread opens the
// files and decodes ahead of every playing sound, converted to the output's rate; the audio
// output pulls the mix with Render. No command reads a file or waits for the audio system:
// a file that does not open fails the commands sent to its alias afterwards.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/AudioStreams.h"
#include "engine/sound/MciDevice.h"
#include "io/sound/SoundVoice.h"

namespace qzt {

enum MciError : int {
  MciOk = 0,
  MciUnknownCommand = 1,
  MciAliasNotOpen = 2,
  MciCannotOpenFile = 3,
  MciAliasInUse = 4,
  MciMissingParameter = 5,
  MciBadParameter = 6,
  MciDeviceNotReady = 7,  // the output does not run: nothing would play
};

class SoundDevice final : public MciDevice, public AudioRenderer {
 public:
  SoundDevice();
  ~SoundDevice() override;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  int Send(std::string_view command, std::string* reply) override;
  std::string ErrorText(int code) const override;
  bool AliasOpen(std::string_view alias) override;

  // The output's rate, before the output starts: sounds opened afterwards play at it.
  bool TakesDeviceRate(int rate) override;
  // The output failed to open or start (or runs again): while it is dead, "play" fails with
  // MciDeviceNotReady and no sound stays "playing".
  void SetOutputDead(bool dead);

  // The audio output's pull: fills `frames` frames at the output's rate with the mix of every
  // playing sound (silence when none plays); two channels are left and right, one is their
  // mean. Audio thread.
  void Render(float* out, std::size_t frames, int channels) override;
  void RenderStereo(float* stereo, int frames);

 private:
  using Words = std::vector<std::string>;
  int Open(const Words& w);
  int Play(const Words& w);
  int Status(const Words& w, std::string* reply);
  int ForEachTarget(const std::string& target, void (*action)(SoundVoice&));
  int Close(const std::string& target);
  std::shared_ptr<SoundVoice> Find(const std::string& alias);
  void FeedLoop();
  void Feed(const std::shared_ptr<SoundVoice>& voice, std::vector<float>& buffer);

  std::mutex mutex_;  // the voices and their rings (leaf lock, never held across a file read)
  std::condition_variable wake_;
  std::map<std::string, std::shared_ptr<SoundVoice>> voices_;  // by alias, upper case
  bool stop_ = false;
  bool outputDead_ = false;
  std::atomic<int> outputRate_{kAudioSampleRate};
  std::vector<float> mix_;  // the audio thread's stereo buffer for a mono output
  std::thread feeder_;
};

}  // namespace qzt
