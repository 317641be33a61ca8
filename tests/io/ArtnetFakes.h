#pragma once
// A socket and a clock for driving the Art-Net loop by hand.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "io/ArtnetClock.h"
#include "io/ArtnetPackets.h"
#include "io/ArtnetSocket.h"

namespace qzt {

struct Datagram {
  std::vector<uint8_t> bytes;
  uint32_t ip = 0;  // destination when sent, sender when received
  uint16_t port = 0;
  uint16_t OpCode() const { return ArtnetOpCode(bytes.data(), bytes.size()); }
};

class FakeArtnetSocket final : public ArtnetSocket {
 public:
  ArtnetSocketError openResult;  // what Open() answers
  int opens = 0;
  uint32_t boundIp = 0xFFFFFFFF;
  uint16_t boundPort = 0;
  std::chrono::nanoseconds lastWait{-1};  // the time-out of the last WaitReadable

  ArtnetSocketError Open(uint32_t bindIp, uint16_t port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens;
    boundIp = bindIp;
    boundPort = port;
    open_ = openResult.ok();
    return openResult;
  }
  void Close() override {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  // A closed socket fails with EBADF, an open one with the error given to FailSends.
  int SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return EBADF;
    if (sendError != 0) return sendError;
    sent_.push_back(Datagram{{data, data + size}, ip, port});
    return 0;
  }
  void FailSends(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    sendError = error;
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
  }
  bool WaitReadable(std::chrono::nanoseconds timeout) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lastWait = timeout;
    return !incoming_.empty();
  }
  int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (incoming_.empty()) return -1;
    Datagram d = std::move(incoming_.front());
    incoming_.pop_front();
    size_t n = std::min(capacity, d.bytes.size());
    std::memcpy(buffer, d.bytes.data(), n);
    senderIp = d.ip;
    return static_cast<int>(n);
  }

  void Inject(std::vector<uint8_t> bytes, uint32_t sender = 0x02000009) {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.push_back(Datagram{std::move(bytes), sender, kArtnetPort});
  }
  // Takes everything sent so far.
  std::vector<Datagram> TakeSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Datagram> out;
    out.swap(sent_);
    return out;
  }

 private:
  std::mutex mutex_;
  bool open_ = false;
  int sendError = 0;
  std::vector<Datagram> sent_;
  std::deque<Datagram> incoming_;
};

class FakeArtnetClock final : public ArtnetClock {
 public:
  TimePoint now{std::chrono::hours(1000)};
  TimePoint lastSleepDeadline{};
  int sleeps = 0;

  TimePoint Now() override { return now; }
  void SleepUntil(TimePoint deadline) override {
    lastSleepDeadline = deadline;
    ++sleeps;
  }
  void Advance(std::chrono::milliseconds ms) { now += ms; }
};

}  // namespace qzt
