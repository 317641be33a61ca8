#pragma once
// A private JACK server for tests of audio and MIDI: `jackd -n NAME -d dummy`, a real server
// whose dummy driver runs its clock without a sound card. Clients in this process reach it
// through JACK_DEFAULT_SERVER, which the fixture sets while it lives. The server is ended by
// its process id.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ChildExit.h"

// The thread sanitizer cannot follow JACK: its library is not instrumented, so the hand-overs
// through its lock-free ring buffers and shared memory read as races, and a client slowed
// down by the sanitizer misses its cycles and is dropped by the server. Tests that need a JACK
// peer skip themselves in that build; every other build runs them.
#if defined(__SANITIZE_THREAD__)
#define QZT_SKIP_WITHOUT_JACK() GTEST_SKIP() << "JACK cannot run under the thread sanitizer"
#else
#define QZT_SKIP_WITHOUT_JACK() (void)0
#endif

namespace qzt {

class JackServer {
 public:
  // `rate` and `period` are the dummy driver's sample rate and frames per cycle; `waitUs`,
  // when given, the time it takes for a cycle (a longer one than period / rate makes a
  // device whose clock runs slow).
  explicit JackServer(int rate = 44100, int period = 256, int waitUs = 0)
      : name_("qzt" + std::to_string(::getpid())) {
    // A client may answer late on a busy test machine; the default time-out of 500 ms would
    // make the server drop it, and the test would see a peer that went silent.
    std::vector<std::string> args{"jackd", "--no-realtime", "-t", "5000", "-n", name_, "-d", "dummy",
                                  "-r", std::to_string(rate), "-p", std::to_string(period)};
    if (waitUs > 0) args.insert(args.end(), {"-w", std::to_string(waitUs)});
    pid_ = Spawn(args, true);
    if (pid_ <= 0) return;
    // jack_wait returns once the server answers (or after its time-out).
    pid_t waiter = Spawn({"jack_wait", "-s", name_, "-w", "-t", "10"}, true);
    ready_ = waiter > 0 && WaitForExitOrKill(waiter, std::chrono::seconds(15)) == 0;
    if (ready_) ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  }
  ~JackServer() {
    if (ready_) ::unsetenv("JACK_DEFAULT_SERVER");
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitForExitOrKill(pid_, std::chrono::seconds(10));
    }
  }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }

 private:
  static pid_t Spawn(const std::vector<std::string>& args, bool quiet) {
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A test that crashes never reaches the destructor: the server then ends with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (quiet) {
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }

  std::string name_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace qzt
