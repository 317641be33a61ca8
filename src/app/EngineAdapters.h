#pragma once
// The engine cycle's steps that the schedulers and the contact scan fill.
#include "engine/ContactScan.h"
#include "engine/CueActions.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/CueRunner.h"
#include "engine/EngineSteps.h"
#include "engine/TimeTableSchedule.h"

namespace qzt {

class ScheduleStep final : public Scheduler {
 public:
  ScheduleStep(TimeTableSchedule& schedule, const CueRunner& runner)
      : schedule_(schedule), runner_(runner) {}
  void CheckTimeTables(const EngineCycle& cycle) override;

 private:
  TimeTableSchedule& schedule_;
  const CueRunner& runner_;
};

class ContactScanStep final : public ContactScanner {
 public:
  ContactScanStep(ContactScan& scan, const CueRunner& runner) : scan_(scan), runner_(runner) {}
  void ScanContacts(const EngineCycle& cycle) override;

 private:
  ContactScan& scan_;
  const CueRunner& runner_;
};

// The inhibit flags of contact inputs 1..8 live in the cue actions.
class CueActionInhibits final : public ContactInhibitFlags {
 public:
  explicit CueActionInhibits(CueActions& actions) : actions_(actions) {}
  bool ContactInhibited(int input) const override { return actions_.ContactInhibited(input); }
  void ClearContactInhibits() override { actions_.ClearContactInhibits(); }

 private:
  CueActions& actions_;
};

// What decides whether a program is over: serial waits from the cue actions, the sounds from
// the sound player (whose synchronised sound also gives the program its clock), and DMX
// playback from the recorder.
class CueActionOutputs final : public RunnerOutputs {
 public:
  explicit CueActionOutputs(const CueActions& actions,
                            const DmxRecorderControl* recorder = nullptr,
                            const SoundPlayer* sound = nullptr)
      : actions_(actions), recorder_(recorder), sound_(sound) {}
  bool SoundsPlaying() const override { return sound_ && sound_->SoundsPlaying(); }
  bool SyncSoundPosition(int32_t& centiseconds) const override {
    const int32_t position = sound_ ? sound_->SyncSoundPosition() : -1;
    if (position < 0) return false;
    centiseconds = position;
    return true;
  }
  bool RecorderPlaying() const override { return recorder_ && recorder_->IsPlaying(); }
  bool SerialBusy() const override { return actions_.SerialBusy(); }

 private:
  const CueActions& actions_;
  const DmxRecorderControl* recorder_;
  const SoundPlayer* sound_;
};

}  // namespace qzt
