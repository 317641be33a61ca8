#pragma once
// A real NTP server for the tests: chronyd that never touches the clock (-x), serving its
// own time at stratum 8 on one loopback address of the test's network namespace. Its files
// live in a temporary folder; it is ended by its process id.
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ChildExit.h"
#include "TempFolder.h"

namespace qzt::testkit {

class ChronyServer {
 public:
  explicit ChronyServer(const std::string& address) : address_(address) {
    const std::string conf = dir_.Path("chrony.conf");
    std::ofstream(conf) << "allow 127.0.0.0/8\nlocal stratum 8\nport 123\nbindaddress " << address
                        << "\npidfile " << dir_.Path("chronyd.pid") << "\ncmdport 0\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execlp("chronyd", "chronyd", "-x", "-d", "-f", conf.c_str(), "-u", "root", nullptr);
      ::_exit(127);
    }
    ready_ = pid_ > 0 && WaitUntilServing();
  }
  // chronyd has been seen to take SIGTERM and stay in its select() for good: it then gets
  // SIGKILL, so that it cannot hold the test (and the whole run) forever.
  ~ChronyServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitForExitOrKill(pid_, std::chrono::seconds(5));
    }
  }
  ChronyServer(const ChronyServer&) = delete;
  ChronyServer& operator=(const ChronyServer&) = delete;

  bool Ready() const { return ready_; }

 private:
  bool WaitUntilServing() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(123);
    ::inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
      uint8_t request[48] = {0x0B};
      ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        uint8_t answer[48];
        answered = ::recv(fd, answer, sizeof answer, 0) == 48;
      }
    }
    ::close(fd);
    return answered;
  }

  TempFolder dir_;
  std::string address_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace qzt::testkit
