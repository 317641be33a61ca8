#pragma once
// What plays beside a run: the sound (the synchronised one, else the one a cue started) and
// the DMX recording of a cue. The run screen shows both; the application core answers from
// the sound player and the recorder. Every member may be called from the main thread at any
// time.
#include <cstdint>
#include <string>

namespace qzt {

struct PlaybackShown {
  bool Playing = false;
  int64_t ElapsedMs = 0;  // position in the sound, or frames played × period
  std::string Name;       // the file name without folder and extension
  bool operator==(const PlaybackShown&) const = default;
};

class RunPlaybackSource {
 public:
  virtual ~RunPlaybackSource() = default;
  virtual PlaybackShown Sound() const = 0;
  virtual PlaybackShown DmxPlay() const = 0;
};

}  // namespace qzt
