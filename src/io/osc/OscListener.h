#pragma once
// The UDP listener of the remote commands: its own thread ("qzt-osc") receives datagrams on
// the configured address and port and hands each one, whole, to the handler on that thread.
// Datagrams from senders outside the allowed networks are dropped and counted, and so are
// those the handler cannot read; both are told to the notice sink, once per sender address
// and hour, so that the log says why a console gets no answer.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "io/ArtnetAddresses.h"
#include "io/osc/SenderNotices.h"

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
  // Returns "" when the datagram read as a message (whatever it then did), else why not.
  using Handler = std::function<std::string(const uint8_t* bytes, std::size_t length)>;
  // One line for the log; called on the listener's thread.
  using Notice = std::function<void(const std::string& line)>;

  explicit OscListener(Handler handler, Notice notice = {})
      : handler_(std::move(handler)), notice_(std::move(notice)) {}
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
  // Datagrams taken and dropped since the last Start; Unreadable counts the taken ones the
  // handler could not read.
  uint64_t Received() const { return received_.load(std::memory_order_relaxed); }
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
  uint64_t Unreadable() const { return unreadable_.load(std::memory_order_relaxed); }

 private:
  bool Fail(const std::string& text);
  void Run(SenderNetworks senders);
  void Tell(SenderNotices& notices, uint32_t sender, const std::string& what, uint64_t count);

  Handler handler_;
  Notice notice_;
  std::thread thread_;
  int socket_ = -1;
  int wake_ = -1;  // eventfd: Stop wakes the thread through it
  int boundPort_ = 0;
  std::string lastError_;
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> unreadable_{0};
};

}  // namespace qzt
