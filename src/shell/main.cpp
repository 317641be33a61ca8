// qzt: the show-control program. With a display it opens its window; with --headless it runs
// without one; with --send it hands a command to the program already running in the folder.
// The command line, the single-instance lock and the headless run belong to the core; the
// window is started here.
#include "app/CommandLine.h"
#include "shell/DesktopRun.h"

int main(int argc, char** argv) {
  return qzt::QztMain(argc, argv, [&](const qzt::AppOptions& options) {
    return qzt::shell::RunDesktop(options, argc, argv);
  });
}
