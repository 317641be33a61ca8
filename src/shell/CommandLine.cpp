#include "shell/CommandLine.h"

#include <string_view>

#include "showdata/ProgramFolder.h"

namespace qzt::shell {

ShellOptions ParseShellOptions(int argc, const char* const* argv) {
  ShellOptions o;
  o.folder = FindProgramFolder(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--init-if-missing") {
      o.initIfMissing = true;
    } else if (arg == "--dry-run-clock") {
      o.dryRunClock = true;
    } else if (arg == "--folder" || arg == "--send") {
      if (i + 1 >= argc) {
        o.error = std::string(arg) + " needs a value";
        return o;
      }
      if (arg == "--send") {
        o.send = true;
        o.sendText = argv[i + 1];
      }
      ++i;
    } else if (arg.rfind("--folder=", 0) == 0) {
      // read by FindProgramFolder
    } else if (arg.rfind("--send=", 0) == 0) {
      o.send = true;
      o.sendText = std::string(arg.substr(7));
    } else if (arg.rfind("--", 0) == 0) {
      o.error = "unknown option " + std::string(arg);
      return o;
    }
  }
  if (o.send && o.sendText.empty()) o.error = "--send needs a text";
  return o;
}

}  // namespace qzt::shell
