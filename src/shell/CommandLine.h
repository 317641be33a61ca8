#pragma once
// The command line of the program: --folder DIR, --headless, --init-if-missing,
// --dry-run-clock, --send TEXT.
#include <string>

namespace qzt::shell {

struct ShellOptions {
  std::string folder;  // the program folder, ending in '/'
  bool headless = false;
  bool initIfMissing = false;
  bool dryRunClock = false;  // clock corrections are only reported
  bool send = false;
  std::string sendText;
  std::string error;  // a wrong command line: what is wrong
};

// Options of Qt itself (single dash, e.g. -platform) are left for Qt.
ShellOptions ParseShellOptions(int argc, const char* const* argv);

inline constexpr const char* kUsage =
    "usage: qzt [--folder DIR] [--headless] [--init-if-missing] [--dry-run-clock]\n"
    "       qzt [--folder DIR] --send TEXT";

}  // namespace qzt::shell
