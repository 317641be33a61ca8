#pragma once
// A pseudo-terminal pair whose slave stands in for a serial device; the test reads and
// writes the device's side on the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qzt::testkit {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    ::close(slave);  // the port layer opens it by name
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() { ::close(master_); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& Path() const { return path_; }
  int Master() const { return master_; }

  // Everything the device receives: waits up to `waitMs` for the first byte, then reads
  // until nothing more comes for 20 ms.
  std::vector<uint8_t> ReadAll(int waitMs = 500) {
    std::vector<uint8_t> bytes;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, bytes.empty() ? waitMs : 20) <= 0) break;
      uint8_t buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }
  void Send(const std::string& text) { (void)!::write(master_, text.data(), text.size()); }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace qzt::testkit
