// qzt-contacts: drives the virtual contact card of a running program.
//
//   qzt-contacts [--folder DIR] set N 0|1     close (1) or open (0) contact input N
//   qzt-contacts [--folder DIR] port V        the whole input port (an input number)
//   qzt-contacts [--folder DIR] inputs        the input port as the card holds it
//   qzt-contacts [--folder DIR] outputs       outputs 1..8, e.g. "outputs 10100000"
//
// Prints the program's answer. Exit code 0: taken; 1: refused or nothing sent; 3: sent, but
// no answer came.
#include <cstdio>
#include <cstring>
#include <string>

#include "io/IpcChannel.h"
#include "io/contact/VirtualCardCommands.h"
#include "showdata/ProgramFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: qzt-contacts [--folder DIR] set N 0|1 | port V | inputs | outputs\n";

}  // namespace

int main(int argc, char** argv) {
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--folder") == 0) {
      ++i;  // FindProgramFolder reads it
      continue;
    }
    if (std::strncmp(argv[i], "--folder=", 9) == 0) continue;
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!command.empty()) command += ' ';
    command += argv[i];
  }
  if (command.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string folder = qzt::FindProgramFolder(argc, argv);
  const qzt::IpcSendResult result =
      qzt::IpcSend(qzt::IpcSocketPath(folder, qzt::kVirtualCardSocketName), command);
  switch (result.Status) {
    case qzt::IpcSendStatus::Taken:
      std::printf("%s\n", result.Text.c_str());
      return 0;
    case qzt::IpcSendStatus::NotTaken:
    case qzt::IpcSendStatus::NotSent:
      std::fprintf(stderr, "qzt-contacts: %s\n", result.Text.c_str());
      return 1;
    case qzt::IpcSendStatus::NoAnswer:
      std::fprintf(stderr, "qzt-contacts: %s\n", result.Text.c_str());
      return 3;
  }
  return 1;
}
