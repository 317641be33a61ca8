#pragma once
// Runs the program with its window: splash, start-up, the window with its tick, the command
// channel and the signals, until the window closes.
#include "app/Application.h"

namespace qzt::shell {

int RunDesktop(const AppOptions& options, int& argc, char** argv);

}  // namespace qzt::shell
