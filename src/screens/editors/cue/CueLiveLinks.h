#pragma once
// What the cue editor asks of the live system so that its tests and captures behave as a real
// run does: the program's sounds open while the editor is, time code read, the sound player's
// requests, the run screen, and what plays beside the lines (the parts panel shows it).
// The application core answers from the sound player, the time-code unit and the run screens;
// without links (nullptr) the editor still tests lines on the engine, silently.
//
// Every member is called on the main thread with the engine mutex NOT held.
#include <cstdint>

#include "screens/RunPlaybackSource.h"
#include "ui/ChWindow.h"

namespace qzt {

class CueLiveLinks : public RunPlaybackSource {
 public:
  // Both return once the engine cycle has served the request (or a bounded wait has passed,
  // when the engine is not running).
  virtual void OpenProgramSounds(int program) = 0;
  virtual void CloseAllSounds() = 0;

  // Requests the sound player takes on its next cycle.
  virtual void ResyncSounds(int32_t programTime) = 0;  // 1/100 s
  virtual void PauseSounds() = 0;
  virtual void ResumeSounds() = 0;
  virtual void StopAllSounds() = 0;
  // The synchronised sound's position (1/100 s), -1 while it neither plays nor is paused.
  virtual int32_t SyncSoundPosition() const = 0;

  virtual void StartTimecodeReading() = 0;
  virtual void StopTimecodeReading() = 0;
  // The time code being read (1/100 s), as the last decoded frame gave it.
  virtual uint32_t TimecodeTime() const = 0;

  // The run screen over `parent` on clock 1 (internal) or 2 (time code), as a manual run.
  // 1 when it opened.
  virtual int OpenRunScreen(ChWindow* parent, int clock) = 0;
};

}  // namespace qzt
