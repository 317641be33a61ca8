// qzt: the show-control program. With a display it opens its window; with --headless it runs
// without one; with --send it hands a command to the program already running in the folder.
// The command line, the single-instance lock and the headless run belong to the core; the
// window is started here. With --attach it is the terminal viewer of the program running
// in the folder, before anything of Qt exists, so that it runs without a display.
#include <iostream>

#include "app/CommandLine.h"
#include "attach/AttachClient.h"
#include "shell/DesktopRun.h"

int main(int argc, char** argv) {
  const qzt::CommandLine cl = qzt::ParseCommandLine(argc, argv);
  if (cl.Attach && cl.Error.empty() && !cl.Help && !cl.Version)
    return qzt::attach::RunAttach(cl.App.ProgramFolder, std::cerr);
  return qzt::QztMain(argc, argv, [&](const qzt::AppOptions& options) {
    return qzt::shell::RunDesktop(options, argc, argv);
  });
}
