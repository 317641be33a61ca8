#pragma once
// SIGTERM, SIGINT and SIGHUP as readable bytes on a pipe, so the main loop can end the session
// in order instead of dying in the middle of a save.
namespace qzt::shell {

class SignalPipe {
 public:
  // Installs the handlers; false when the pipe cannot be made.
  bool Install();
  ~SignalPipe();
  int ReadFd() const;
  // Empties the pipe; returns the last signal number read, 0 when none.
  int Drain();
};

}  // namespace qzt::shell
