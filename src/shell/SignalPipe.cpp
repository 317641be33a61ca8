/*
 * Turns termination signals into bytes on one process-wide pipe, so that ordinary code can act on
 * them outside the handler.
 */
#include "shell/SignalPipe.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

namespace qzt::shell {
namespace {

int pipeFds[2] = {-1, -1};

void OnSignal(int signo) {
  const unsigned char byte = static_cast<unsigned char>(signo);
  // The interrupted code may be about to read errno, which write() can change.
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool SignalPipe::Install() {
  if (pipeFds[0] >= 0) return true;
  // Non-blocking, so a full pipe cannot hang the handler and an empty one ends Drain.
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
  return true;
}

SignalPipe::~SignalPipe() {
  if (pipeFds[0] < 0) return;
  // Default actions return before the pipe closes, so no handler writes to a closed descriptor.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
  close(pipeFds[0]);
  close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

int SignalPipe::ReadFd() const { return pipeFds[0]; }

// Empties the pipe and returns the newest signal number, or 0 if none came.
int SignalPipe::Drain() {
  int last = 0;
  unsigned char byte = 0;
  while (pipeFds[0] >= 0 && read(pipeFds[0], &byte, 1) == 1) last = byte;
  return last;
}

}  // namespace qzt::shell
