#pragma once
// The screens that run a show, as the application core sees them: the cue program run
// screen, the time-table run screen and the response screen, over one ScreenContext.
#include "screens/EventResponseScreen.h"
#include "screens/RunScreen.h"
#include "screens/RunScreenClock.h"
#include "screens/RunScreens.h"
#include "screens/ScreenContext.h"
#include "screens/TimeTableRunScreen.h"

namespace qzt {

class ShowRunScreens final : public RunScreens {
 public:
  // `wallClock` gives the local date and time the screens show and the schedule starts from;
  // by default the wall time the engine's last cycle read.
  explicit ShowRunScreens(ScreenContext& context, WallClockFn wallClock = nullptr);

  int OpenRunScreen(ChWindow* parent, int clock, int kind) override;
  int CloseRunScreen() override;
  ChWindow* RunWindow() override { return run_.Window(); }
  bool TriggerRunActive() const override { return run_.TriggerRunActive(); }
  void StepTriggerRun() override { run_.StepTriggerRun(); }

  int OpenTimeTableRunScreen(ChWindow* parent, ScheduleOpening kind) override;
  ChWindow* TimeTableRunWindow() override { return timeTable_.Window(); }
  void StopTimeTableRun() override { timeTable_.Stop(); }

  void OpenEventResponseScreen(ChWindow* parent) override { response_.Open(parent); }

  RunScreen& Run() { return run_; }
  TimeTableRunScreen& TimeTable() { return timeTable_; }
  EventResponseScreen& Response() { return response_; }

 private:
  RunScreen run_;
  TimeTableRunScreen timeTable_;
  EventResponseScreen response_;
};

}  // namespace qzt
