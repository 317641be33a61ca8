#pragma once
// What the cue program runner reads from and asks of the time code, the sound player and the
// other devices. The runner calls these on the engine thread with the engine mutex held, and
// on the main thread through Engine::WithLock; implementations never lock the engine.
#include <cstdint>

namespace qzt {

// The time-code reader and generator as the runner drives them.
class RunnerTimecode {
 public:
  virtual ~RunnerTimecode() = default;
  // --- reader ---
  virtual void StartReading() = 0;
  virtual void StopReading() = 0;
  virtual bool ReadingActive() const = 0;
  // True once for each newly decoded frame since the last call.
  virtual bool TakeNewFrame() = 0;
  // Marks the incoming code lost (no frame for about a second).
  virtual void MarkLost() = 0;
  virtual bool Valid() const = 0;
  virtual uint32_t Time() const = 0;  // last decoded time, 1/100 s
  // True once after the code jumped (forward or back) since the last call.
  virtual bool TakeJump() = 0;
  // --- generator (and MIDI time code output when MTC is the selected type) ---
  virtual bool MtcSelected() const = 0;
  virtual void SetGeneratorTime(uint32_t centiseconds) = 0;
  virtual void StartGenerator() = 0;
  virtual void StopGenerator() = 0;
  virtual bool GeneratorRunning() const = 0;
  virtual uint32_t GeneratorTime() const = 0;  // 1/100 s
};

// The rest of what decides whether a program is over, and the sound player's clock.
class RunnerOutputs {
 public:
  virtual ~RunnerOutputs() = default;
  virtual bool SoundsPlaying() const = 0;  // any sound or synchronised sound
  // While a synchronised sound plays, its position (1/100 s) is the program time.
  virtual bool SyncSoundPosition(int32_t& centiseconds) const = 0;
  virtual bool RecorderPlaying() const = 0;
  virtual bool SerialBusy() const = 0;  // a port waits for a device (V730)
};

}  // namespace qzt
