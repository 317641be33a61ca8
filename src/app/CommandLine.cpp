#include "app/CommandLine.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string_view>

#include "app/HeadlessHost.h"
#include "app/SendCommand.h"
#include "io/SingleInstance.h"
#include "showdata/DataSetFiles.h"
#include "showdata/ProgramFolder.h"

namespace qzt {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  cl.App.ProgramFolder = FindProgramFolder(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--folder") {
      ++i;  // the folder itself was taken by FindProgramFolder
      if (i >= argc) cl.Error = "--folder needs a folder";
    } else if (arg.rfind("--folder=", 0) == 0) {
      // taken by FindProgramFolder
    } else if (arg == "--help") {
      cl.Help = true;
    } else if (arg == "--version") {
      cl.Version = true;
    } else if (arg == "--headless") {
      cl.Headless = true;
    } else if (arg == "--init-if-missing") {
      cl.App.InitIfMissing = true;
    } else if (arg == "--dry-run-clock") {
      cl.App.DryRunClock = true;
    } else if (arg == "--send") {
      if (++i >= argc) {
        cl.Error = "--send needs a text";
      } else {
        cl.Send = true;
        cl.SendText = argv[i];
      }
    } else if (arg == "--attach") {
      cl.Attach = true;
    } else {
      cl.Error = "unknown argument: " + std::string(arg);
    }
    if (!cl.Error.empty()) break;
  }
  if (cl.Error.empty() && cl.Attach &&
      (cl.Send || cl.Headless || cl.App.InitIfMissing || cl.App.DryRunClock))
    cl.Error = "--attach takes no other option than --folder";
  return cl;
}

namespace {

constexpr const char* kUsage =
    "usage: qzt [--folder DIR] [--headless] [--init-if-missing] [--dry-run-clock]\n"
    "       qzt [--folder DIR] --send TEXT\n"
    "       qzt [--folder DIR] --attach\n"
    "       qzt --help | --version\n";

}  // namespace

int QztMain(int argc, const char* const* argv,
            const std::function<int(const AppOptions&)>& runWindow) {
  CommandLine cl = ParseCommandLine(argc, argv);
  if (!cl.Error.empty()) {
    std::cerr << "qzt: " << cl.Error << "\n" << kUsage << std::flush;
    return 2;
  }
  if (cl.Help) {
    std::cout << kUsage
              << "  --folder DIR       the show folder (data set, settings, SOUND, DMXHDR);\n"
                 "                     default: the program's own folder\n"
                 "  --headless         no window: status lines and runs go to standard output\n"
                 "  --init-if-missing  initialise a data set that does not load\n"
                 "  --dry-run-clock    report clock corrections instead of setting the clock\n"
                 "  --send TEXT        hand EXSIM<n>, BLKOUT or DEBUG_TIME to the running program\n"
                 "  --attach           show the running program's screen on this terminal and\n"
                 "                     operate it; Ctrl+] detaches, the program runs on\n"
              << std::flush;
    return 0;
  }
  if (cl.Version) {
    std::cout << "qzt " << ProductVersionText() << std::endl;
    return 0;
  }
  if (cl.Attach) {
    std::cerr << "qzt: --attach is not built into this program" << std::endl;
    return 2;
  }
  if (cl.Send) return SendCommand(cl.App.ProgramFolder, cl.SendText, std::cout, std::cerr);
  // A folder to be initialised is made first, as `mkdir -p` would.
  std::error_code made;
  if (cl.App.InitIfMissing) std::filesystem::create_directories(cl.App.ProgramFolder, made);
  if (made) {
    std::cerr << "qzt: cannot make folder " << cl.App.ProgramFolder << ": " << made.message()
              << std::endl;
    return 1;
  }
  struct stat st {};
  if (::stat(cl.App.ProgramFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::cerr << "qzt: no such folder: " << cl.App.ProgramFolder << std::endl;
    return 1;
  }
  SingleInstance instance(cl.App.ProgramFolder);
  if (!instance.Acquired()) return -1;  // another instance runs: show nothing
  if (cl.Headless || !runWindow) return RunHeadless(cl.App);
  return runWindow(cl.App);
}

}  // namespace qzt
