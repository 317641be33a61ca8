#include "app/RunPlayback.h"

#include <filesystem>

namespace qzt {

PlaybackShown RunPlayback::Sound() const {
  PlaybackShown shown;
  if (const int32_t sync = player_.SyncSoundPosition(); sync >= 0) {
    shown.Playing = true;
    shown.ElapsedMs = static_cast<int64_t>(sync) * 10;  // 1/100 s
    shown.Name = player_.SyncSoundName();
  } else if (const int32_t current = player_.CurrentSoundPosition(); current >= 0) {
    shown.Playing = true;
    shown.ElapsedMs = current;
    shown.Name = player_.CurrentSoundAlias();
  }
  return shown;
}

PlaybackShown RunPlayback::DmxPlay() const {
  PlaybackShown shown;
  if (!recorder_.Playing()) return shown;
  shown.Playing = true;
  shown.ElapsedMs = static_cast<int64_t>(recorder_.CurrentFrame()) * recorder_.PeriodMs();
  shown.Name = std::filesystem::path(recorder_.FileName()).stem().string();
  return shown;
}

}  // namespace qzt
