#pragma once
// The run screen's view of what plays beside a run: the sound player's positions and names,
// and the DMX recorder's playback.
#include "engine/sound/SoundPlayer.h"
#include "io/recorder/DmxRecorder.h"
#include "screens/RunPlaybackSource.h"

namespace qzt {

class RunPlayback final : public RunPlaybackSource {
 public:
  RunPlayback(const SoundPlayer& player, const DmxRecorder& recorder)
      : player_(player), recorder_(recorder) {}

  // The synchronising sound while it plays (or is paused), else the sound a cue started.
  PlaybackShown Sound() const override;
  PlaybackShown DmxPlay() const override;

 private:
  const SoundPlayer& player_;
  const DmxRecorder& recorder_;
};

}  // namespace qzt
