#pragma once
// The engine cycle's steps that the schedulers and the contact scan fill.
#include "engine/ContactScan.h"
#include "engine/CueActions.h"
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

// What decides whether a program is over, from the cue actions (serial waits); sounds and
// DMX playback report through their own layers once those are wired.
class CueActionOutputs final : public RunnerOutputs {
 public:
  explicit CueActionOutputs(const CueActions& actions,
                            const DmxRecorderControl* recorder = nullptr)
      : actions_(actions), recorder_(recorder) {}
  bool SoundsPlaying() const override { return false; }
  bool SyncSoundPosition(int32_t&) const override { return false; }
  bool RecorderPlaying() const override { return recorder_ && recorder_->IsPlaying(); }
  bool SerialBusy() const override { return actions_.SerialBusy(); }

 private:
  const CueActions& actions_;
  const DmxRecorderControl* recorder_;
};

}  // namespace qzt
