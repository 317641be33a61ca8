// qzt-data: the data tool for operators and scripts.
#include <cstdio>
#include <string>

#include "tools/DataToolCommands.h"
#include "tools/WebPasswordCommand.h"

namespace {

// Returns the wrong-use code itself, so that main can end with "return Usage()". The text goes to
// stderr and leaves stdout free for scripts.
int Usage() {
  std::fprintf(stderr,
               "usage: qzt-data init [--force] DIR | demo [--force] DIR | info DIR | report KIND DIR OUT\n"
               "       qzt-data web-password DIR\n"
               "  KIND: scenes, dump, chases, cue1..cue8, timetables, annual, patch\n");
  return 2;
}

}  // namespace

// A command runs when both its name and its exact argument count match; the rest falls through to
// Usage. "--force" is recognised only between the command and DIR, so "init DIR --force" is wrong
// use.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "init" && argc == 3) return qzt::RunInit(argv[2], false);
  if (command == "init" && argc == 4 && std::string(argv[2]) == "--force") {
    return qzt::RunInit(argv[3], true);
  }
  if (command == "demo" && argc == 3) return qzt::RunDemo(argv[2], false);
  if (command == "demo" && argc == 4 && std::string(argv[2]) == "--force") {
    return qzt::RunDemo(argv[3], true);
  }
  if (command == "info" && argc == 3) return qzt::RunInfo(argv[2]);
  // KIND is passed on unchecked; judging it is left to RunReport.
  if (command == "report" && argc == 5) return qzt::RunReport(argv[2], argv[3], argv[4]);
  if (command == "web-password" && argc == 3) return qzt::RunWebPassword(argv[2]);
  return Usage();
}
