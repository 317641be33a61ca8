#pragma once
// Everything a screen works with, handed down by the application core. Screens keep a
// reference to it; nothing in it is owned here.
#include "engine/CueActions.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/Requests.h"
#include "engine/TimeTableSchedule.h"
#include "screens/ScreenServices.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"

namespace qzt {

struct ScreenContext {
  ChScreen& screen;
  ChWindowManager& windows;
  ScreenServices& services;
  ShowData& data;
  EnvironmentData& env;
  Engine& engine;
  CueRunner& runner;
  CueActions& cueActions;
  TimeTableSchedule& schedule;
  EngineMailbox& mailbox;
};

}  // namespace qzt
