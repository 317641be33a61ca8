#pragma once
// Waiting for a child process with a deadline, so that a child that hangs (or ignores
// SIGTERM) fails the test instead of holding it forever.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qzt {

// Waits up to `timeout` for the child `pid` to end; one still running then is killed
// (SIGKILL). Always reaps it. Its exit code, or -1 when it did not exit normally by itself.
inline int WaitForExitOrKill(pid_t pid, std::chrono::milliseconds timeout) {
  bool ended = true;
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd >= 0) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd entry{pidFd, POLLIN, 0};
      int n = left.count() > 0 ? ::poll(&entry, 1, static_cast<int>(left.count())) : 0;
      if (n < 0 && errno == EINTR) continue;
      ended = n > 0;
      break;
    }
    ::close(pidFd);
  }
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qzt
