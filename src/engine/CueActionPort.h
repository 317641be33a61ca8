#pragma once
// What the engine cycle asks of the cue actions. The engine calls these with its mutex held;
// an implementation never locks the engine again and never waits on another thread.

namespace qzt {

class CueActionPort {
 public:
  virtual ~CueActionPort() = default;
  // Performs line `line` of cue program `program` (0..7; 8 is the cue editor's clipboard).
  virtual void FireCue(int program, int line) = 0;
  // The device half of a blackout: pulse timers, player marks, sounds, DMX playback.
  virtual void BlackoutDevices() = 0;
  // Once per engine cycle, after composition: contact pulse timers and serial waits.
  virtual void ServiceOutputs() = 0;
};

}  // namespace qzt
