#pragma once
// The sound player: every command to the sound device goes out from SoundStep, once per
// engine cycle, so that the device sees one caller. Other parts post requests (SoundRequests);
// the runner and the screens read the positions and the last error.
//
// SoundStep runs on the engine thread with the engine mutex held. The positions are atomics;
// the texts are copied under a leaf lock, so the main thread may read them at any time.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Devices.h"
#include "engine/EngineSteps.h"
#include "engine/SjisNameConverter.h"
#include "engine/sound/CycleModes.h"
#include "engine/sound/MciSender.h"
#include "showdata/ShowData.h"

namespace qzt {

inline constexpr const char* kSyncSoundAlias = "SYNC_SOUND";

// The path the device opens for a sound file of the SOUND folder, quoted when it holds a
// blank (half or full width) and is not quoted yet.
std::string SoundPathFor(std::string_view programFolder, std::string_view fileName);

class SoundPlayer final : public SoundService {
 public:
  // programFolder: the folder holding "SOUND/" (a missing trailing '/' is added).
  SoundPlayer(ShowData& show, MciSender& mci, SoundRequests& requests, std::string programFolder);

  // One cycle: status tracking, positions, then the posted requests in a fixed order.
  void ServiceSound(const EngineCycle& cycle) override;
  void SoundStep();

  // Milliseconds of the current sound, -1 when it neither plays nor is paused.
  int32_t CurrentSoundPosition() const { return currentPosition_.load(std::memory_order_relaxed); }
  // 1/100 s of the synchronising sound, -1 when it neither plays nor is paused.
  int32_t SyncSoundPosition() const { return syncPosition_.load(std::memory_order_relaxed); }
  // True while the current or the synchronising sound plays.
  bool SoundsPlaying() const { return playing_.load(std::memory_order_relaxed); }

  std::string CurrentSoundAlias() const;
  // The alias of the open program's synchronising sound file, empty when it has none.
  std::string SyncSoundName() const;
  std::string LastMciError() const { return mci_.LastMciError(); }
  std::string LastMciCommand() const { return mci_.LastMciCommand(); }

 private:
  void SetCurrentAlias(const std::string& alias);
  void SetSyncName(const std::string& name);

  // The mode of the current or the synchronising sound, as the cycle tracks it; empty when
  // the device has nothing open under the alias.
  std::string TrackedMode(const std::string& alias);
  void OpenProgramSounds(int program);
  void PlayFromStart(const std::string& alias);
  void Resync(int32_t programTime);
  void Pause();
  void Resume();
  // Sends "<verb> <alias>"; the alias's mode is asked afresh afterwards.
  void SendTo(const std::string& verb, const std::string& alias);
  // The UTF-8 file name of a sound cue, empty when there is none or it cannot be converted.
  std::string CueFileName(const CueLine& line);

  ShowData& show_;
  MciSender& mci_;
  CycleModes modes_{mci_};  // this cycle's answers to "status <alias> mode"
  SoundRequests& requests_;
  std::string programFolder_;
  SjisNameConverter names_;

  int openedProgram_ = -1;  // whose sounds are open, for the resync walk
  std::string lastStatus_;
  std::string currentAlias_;  // engine thread; copied into shared_ for readers

  mutable std::mutex aliasMutex_;  // leaf lock: the copies of the names for readers
  std::string sharedAlias_;
  std::string syncName_;

  std::atomic<int32_t> currentPosition_{-1};
  std::atomic<int32_t> syncPosition_{-1};
  std::atomic<bool> playing_{false};
};

}  // namespace qzt
