// qzt: the show-control program. With a display it opens its window; with --headless it runs
// without one; with --send it hands a command to the program already running in the folder.
#include <filesystem>
#include <iostream>

#include "app/HeadlessHost.h"
#include "io/IpcChannel.h"
#include "io/SingleInstance.h"
#include "shell/CommandLine.h"
#include "shell/DesktopRun.h"

int main(int argc, char** argv) {
  using namespace qzt;
  const shell::ShellOptions o = shell::ParseShellOptions(argc, argv);
  if (!o.error.empty()) {
    std::cerr << "qzt: " << o.error << "\n" << shell::kUsage << std::endl;
    return 2;
  }
  if (o.send) {
    std::string error;
    if (IpcSend(IpcSocketPath(o.folder), o.sendText, error)) return 0;
    std::cerr << "qzt: the command was not delivered to a program in " << o.folder << ": "
              << error << std::endl;
    return 1;
  }
  std::error_code ec;
  if (o.initIfMissing) std::filesystem::create_directories(o.folder, ec);
  if (!std::filesystem::is_directory(o.folder, ec)) {
    std::cerr << "qzt: the program folder " << o.folder << " does not exist" << std::endl;
    return 1;
  }
  // One program per folder: a second one ends at once and shows nothing.
  SingleInstance instance(o.folder);
  if (!instance.Acquired()) return -1;

  AppOptions options;
  options.ProgramFolder = o.folder;
  options.InitIfMissing = o.initIfMissing;
  options.DryRunClock = o.dryRunClock;
  if (o.headless) return RunHeadless(options);
  return shell::RunDesktop(options, argc, argv);
}
