#pragma once
// The screens that run a show: the cue program run screen and the time-table run screen,
// plus the external-event response screen. The application core opens and closes them from
// its tick (requests of the engine) and from the main menu.
#include "engine/TimeTableSchedule.h"
#include "ui/ChWindow.h"

namespace qzt {

class RunScreens {
 public:
  virtual ~RunScreens() = default;

  // The cue program run screen over `parent`. 1 when opened, 0 when one is open already.
  virtual int OpenRunScreen(ChWindow* parent, int clock, int kind) = 0;
  // 1 when a run screen was open and is now closed.
  virtual int CloseRunScreen() = 0;
  virtual ChWindow* RunWindow() = 0;  // nullptr while closed
  // A trigger run is open (clock source 3).
  virtual bool TriggerRunActive() const = 0;
  // Steps the trigger run as its Enter key does (a GO from an input or a remote command).
  virtual void StepTriggerRun() = 0;

  // The time-table run screen over `parent`. 1 when opened, 0 when it is open already.
  virtual int OpenTimeTableRunScreen(ChWindow* parent, ScheduleOpening kind) = 0;
  virtual ChWindow* TimeTableRunWindow() = 0;  // nullptr while closed
  // Stops the schedule and closes its screen (the program is closing).
  virtual void StopTimeTableRun() = 0;

  // The response screen " 外部要因に対する動作設定" over `parent`.
  virtual void OpenEventResponseScreen(ChWindow* parent) = 0;
};

}  // namespace qzt
