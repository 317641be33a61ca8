/*
 * Gives tests both ends of an olad connection on loopback. The receiver runs libola's event loop
 * on its own thread, where the callbacks store registration and frames under a mutex and wake
 * whoever waits; test threads read copies or wait for a match. The sender needs no thread of its
 * own and passes levels on from the calling thread.
 */
#pragma once
// An independent OLA client for tests, written on libola's own classes only: it registers for
// a universe and keeps every frame olad delivers, with its arrival time, and it sends levels
// through libola's StreamingClient.
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/client/StreamingClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qzt {

struct PeerFrame {
  std::chrono::steady_clock::time_point at;
  std::vector<uint8_t> levels;
};

// The constructor blocks until olad confirms the registration, for up to 10 seconds; check ready()
// afterwards, since a failed connection or setup returns early without starting the thread.
class OlaReceiverPeer {
 public:
  OlaReceiverPeer(uint16_t port, unsigned universe) : universe_(universe) {
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port)));
    if (!socket_) return;
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    if (!client_->Setup()) return;
    server_.AddReadDescriptor(socket_.get());
    // A permanent callback, as it runs for each frame; the registration's is a single-use one.
    // Both are set before the loop thread starts, so the client is not used from two threads at
    // once.
    client_->SetDMXCallback(ola::NewCallback(this, &OlaReceiverPeer::OnDmx));
    client_->RegisterUniverse(universe, ola::client::REGISTER,
                              ola::NewSingleCallback(this, &OlaReceiverPeer::OnRegistered));
    thread_ = std::thread([this] { server_.Run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return registered_; });
  }
  ~OlaReceiverPeer() {
    server_.Terminate();
    // Joined before the client is stopped, so that no callback runs during the teardown.
    if (thread_.joinable()) thread_.join();
    if (client_) client_->Stop();
  }

  bool ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return registered_;
  }
  std::vector<PeerFrame> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  // Waits until a frame for which `match` holds has come; true when it did.
  template <typename Match>
  bool WaitFor(Match match, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Searches all frames kept since the start, so one that came before the call counts too.
    // `match` runs with the mutex held and must not call Frames() or ready(), which lock it again.
    return changed_.wait_for(lock, timeout, [&] {
      for (const PeerFrame& f : frames_)
        if (match(f.levels)) return true;
      return false;
    });
  }

 private:
  void OnRegistered(const ola::client::Result& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    registered_ = result.Success();
    changed_.notify_all();
  }
  void OnDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& data) {
    // universe_ never changes after construction and is read without the lock.
    if (metadata.universe != universe_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back({std::chrono::steady_clock::now(),
                       std::vector<uint8_t>(data.GetRaw(), data.GetRaw() + data.Size())});
    changed_.notify_all();
  }

  unsigned universe_;
  ola::io::SelectServer server_;
  // Declared before client_, which uses it through a raw pointer and so must be destroyed first.
  std::unique_ptr<ola::network::TCPSocket> socket_;
  std::unique_ptr<ola::client::OlaClient> client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool registered_ = false;
  std::vector<PeerFrame> frames_;
};

// Sends levels to olad as another console would.
class OlaSenderPeer {
 public:
  explicit OlaSenderPeer(uint16_t port) : client_(Options(port)) { ok_ = client_.Setup(); }
  bool ok() const { return ok_; }
  // True means the frame was handed to the connection, not that a receiver has it; use WaitFor on
  // a receiver to see it arrive.
  bool Send(unsigned universe, const std::vector<uint8_t>& levels) {
    ola::DmxBuffer buffer(levels.data(), static_cast<unsigned>(levels.size()));
    return client_.SendDmx(universe, buffer);
  }

 private:
  static ola::client::StreamingClient::Options Options(uint16_t port) {
    ola::client::StreamingClient::Options options;
    // Without a daemon at this port Setup fails, instead of libola starting an olad outside the
    // test's control.
    options.auto_start = false;
    options.server_port = port;
    return options;
  }
  ola::client::StreamingClient client_;
  bool ok_ = false;
};

}  // namespace qzt
