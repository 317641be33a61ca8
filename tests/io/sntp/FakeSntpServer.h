#pragma once
// A server that answers SNTP requests with whatever the test makes of each request: crafted
// 48-byte answers, several per request, or none. Listens on port 123 of one loopback address
// of the test's network namespace; its thread sleeps in poll until a request or the end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qzt::testkit {

using SntpBytes = std::array<uint8_t, 48>;

inline uint64_t ReadNtpTimestamp(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

inline void WriteNtpTimestamp(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// Milliseconds since 1970 as an NTP timestamp (seconds since 1900, fraction of 2^-32 s).
inline uint64_t NtpTimestampOf(int64_t unixMs) {
  const uint64_t seconds = static_cast<uint64_t>(unixMs / 1000) + 2208988800u;
  const uint64_t fraction = (static_cast<uint64_t>(unixMs % 1000) << 32) / 1000;
  return (seconds << 32) | fraction;
}

// What an honest server at stratum 2 answers: mode 4, the request's transmit timestamp as
// the originate timestamp, `unixMs` as the transmit time.
inline SntpBytes HonestAnswer(const SntpBytes& request, int64_t unixMs) {
  SntpBytes a{};
  a[0] = (request[0] & 0x38) | 4;  // LI 0, the request's version, mode 4
  a[1] = 2;
  a[12] = 'G', a[13] = 'P', a[14] = 'S';
  WriteNtpTimestamp(a.data() + 24, ReadNtpTimestamp(request.data() + 40));
  WriteNtpTimestamp(a.data() + 32, NtpTimestampOf(unixMs));
  WriteNtpTimestamp(a.data() + 40, NtpTimestampOf(unixMs));
  return a;
}

class FakeSntpServer {
 public:
  using Answers = std::function<std::vector<SntpBytes>(const SntpBytes& request)>;

  FakeSntpServer(const char* address, Answers answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(123);
    ::inet_pton(AF_INET, address, &at.sin_addr);
    ready_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
             ::pipe2(stop_, O_CLOEXEC) == 0;
    if (ready_) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeSntpServer() {
    if (thread_.joinable()) {
      [[maybe_unused]] const ssize_t woken = ::write(stop_[1], "x", 1);
      thread_.join();
    }
    for (int fd : {fd_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  FakeSntpServer(const FakeSntpServer&) = delete;
  FakeSntpServer& operator=(const FakeSntpServer&) = delete;

  bool Ready() const { return ready_; }
  std::vector<SntpBytes> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      if (p[1].revents) return;
      SntpBytes request{};
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      if (::recvfrom(fd_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength) != static_cast<ssize_t>(request.size()))
        continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      for (const SntpBytes& answer : answers_(request))
        ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                 fromLength);
    }
  }

  Answers answers_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  bool ready_ = false;
  mutable std::mutex mutex_;
  std::vector<SntpBytes> requests_;
  std::thread thread_;
};

}  // namespace qzt::testkit
