#pragma once
// The program's command line:
//   qzt [--folder DIR] [--headless] [--init-if-missing] [--dry-run-clock]
//   qzt [--folder DIR] --send TEXT
//   qzt [--folder DIR] --attach
//   qzt --help | --version
#include <functional>
#include <string>

#include "app/Application.h"

namespace qzt {

struct CommandLine {
  AppOptions App;
  bool Help = false;     // print the usage and end (exit 0)
  bool Version = false;  // print the version and end (exit 0)
  bool Headless = false;
  bool Send = false;
  std::string SendText;
  bool Attach = false;  // the terminal viewer of the program running on the folder
  std::string Error;  // non-empty: the command line is wrong
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Runs the program as the command line says. `runWindow` starts the desktop window (the Qt
// shell) and returns its exit code; without it the program runs headless.
// Exit codes: 0 normal end (also after --help and --version), 1 a failure (message on
// stderr), 2 a wrong command line, -1 another instance runs on this program folder; --send
// has its own (SendCommand.h). --attach is run by the caller (the terminal viewer needs
// neither the core nor a window); here it is a wrong command line.
int QztMain(int argc, const char* const* argv,
            const std::function<int(const AppOptions&)>& runWindow);

}  // namespace qzt
