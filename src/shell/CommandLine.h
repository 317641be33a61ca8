#pragma once
// The command line of the program: --folder DIR, --headless, --init-if-missing, --send TEXT.
#include <string>

namespace qzt::shell {

struct ShellOptions {
  std::string folder;  // the program folder, ending in '/'
  bool headless = false;
  bool initIfMissing = false;
  bool send = false;
  std::string sendText;
  std::string error;  // a wrong command line: what is wrong
};

// Options of Qt itself (single dash, e.g. -platform) are left for Qt.
ShellOptions ParseShellOptions(int argc, const char* const* argv);

inline constexpr const char* kUsage =
    "usage: qzt [--folder DIR] [--headless] [--init-if-missing] | --send TEXT [--folder DIR]";

}  // namespace qzt::shell
