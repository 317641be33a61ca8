#pragma once
// The front ends of the application core: today the host around it (the Qt shell or the
// headless host), which shows the screen, asks the questions and keeps the log. Whatever else
// shows the program to an operator joins it here.
#include "app/AppHost.h"

namespace qzt {

struct FrontEnds {
  AppHost& host;
};

}  // namespace qzt
