#pragma once
// The UDP listener of the remote commands: its own thread receives datagrams on the
// configured address and port and hands each one, whole, to the handler on that thread.
// Datagrams from senders outside the allowed networks are dropped and counted.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "io/ArtnetAddresses.h"

namespace qzt {

struct OscListenerSettings {
  int Port = 8000;
  std::string BindAddress = "0.0.0.0";
  // Networks whose senders are heard ("127.0.0.0/8, 2.0.0.0/8"); empty: loopback and the
  // networks of the host's own interfaces.
  std::string Senders;
};

class OscListener {
 public:
  using Handler = std::function<void(const uint8_t* bytes, std::size_t length)>;

  explicit OscListener(Handler handler) : handler_(std::move(handler)) {}
  ~OscListener() { Stop(); }
  OscListener(const OscListener&) = delete;
  OscListener& operator=(const OscListener&) = delete;

  // Binds and starts the thread; false (with LastError) when the settings or the socket
  // fail. A running listener is stopped first.
  bool Start(const OscListenerSettings& settings, const HostAddressTable& host);
  // Stops the thread and closes the socket; returns after the last handler call ended.
  void Stop();

  bool Active() const { return thread_.joinable(); }
  int BoundPort() const { return boundPort_; }
  const std::string& LastError() const { return lastError_; }
  // Datagrams taken and dropped since the last Start.
  uint64_t Received() const { return received_.load(std::memory_order_relaxed); }
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  bool Fail(const std::string& text);
  void Run(SenderNetworks senders);

  Handler handler_;
  std::thread thread_;
  int socket_ = -1;
  int wake_ = -1;  // eventfd: Stop wakes the thread through it
  int boundPort_ = 0;
  std::string lastError_;
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace qzt
