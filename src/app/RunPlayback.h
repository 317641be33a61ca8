#pragma once
// The run screen's view of what plays beside a run: the sound player's positions and names,
// and the DMX recorder's playback.
#include "engine/sound/SoundPlayer.h"
#include "screens/RunPlaybackSource.h"
#include "screens/devices/RecorderAccess.h"

namespace qzt {

class RunPlayback final : public RunPlaybackSource {
 public:
  RunPlayback(const SoundPlayer& player, const RecorderAccess& recorder)
      : player_(player), recorder_(recorder) {}

  // The synchronising sound while it plays (or is paused), else the sound a cue started.
  PlaybackShown Sound() const override;
  PlaybackShown DmxPlay() const override;

 private:
  const SoundPlayer& player_;
  const RecorderAccess& recorder_;
};

}  // namespace qzt
