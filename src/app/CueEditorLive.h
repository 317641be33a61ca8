#pragma once
// The cue editor's links to the live system, as the program wires them: the sound player's
// requests, the time-code unit, the run screens and what plays beside a run.
#include <functional>

#include "engine/Devices.h"
#include "engine/Engine.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/timecode/TimecodeUnit.h"
#include "screens/RunScreens.h"
#include "screens/editors/cue/CueLiveLinks.h"

namespace qzt {

class CueEditorLive final : public CueLiveLinks {
 public:
  // `engineCycling` tells whether the engine cycle runs and will serve the sound requests;
  // while it does not, opening and closing the sounds is posted without waiting.
  CueEditorLive(Engine& engine, SoundRequests& requests, const SoundPlayer& player,
                TimecodeUnit& timecode, RunScreens& runScreens, const RunPlaybackSource& playback,
                std::function<bool()> engineCycling);

  void OpenProgramSounds(int program) override;
  void CloseAllSounds() override;
  void ResyncSounds(int32_t programTime) override { requests_.RequestResync(programTime); }
  void PauseSounds() override { requests_.RequestPause(); }
  void ResumeSounds() override { requests_.RequestResume(); }
  void StopAllSounds() override { requests_.RequestStopAll(); }
  int32_t SyncSoundPosition() const override { return player_.SyncSoundPosition(); }
  void StartTimecodeReading() override;
  void StopTimecodeReading() override;
  uint32_t TimecodeTime() const override;
  int OpenRunScreen(ChWindow* parent, int clock) override;
  PlaybackShown Sound() const override { return playback_.Sound(); }
  PlaybackShown DmxPlay() const override { return playback_.DmxPlay(); }

 private:
  void WaitServed();

  Engine& engine_;
  SoundRequests& requests_;
  const SoundPlayer& player_;
  TimecodeUnit& timecode_;
  RunScreens& runScreens_;
  const RunPlaybackSource& playback_;
  std::function<bool()> engineCycling_;
};

}  // namespace qzt
