#pragma once
// The attach transport of the viewer seam: a UNIX socket (QZT.VIEW beside the command
// channel) for this user alone, served on its own thread "qzt-attach". Each connection is a
// ViewerLink; what arrives is cut into messages and handed to the hub's inbox. The thread
// sleeps in poll() on the listener, the connections and an eventfd that Send and Close ring.
// A viewer that does not read is dropped once its queue outgrows the cap; nothing the
// program does ever waits for a viewer.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/remote/ViewerLink.h"

namespace qzt {

// The socket's file name beside the command channel's QZT.SOCK (see IpcSocketPath).
inline constexpr std::string_view kViewerSocketName = "QZT.VIEW";

struct ViewerSocketOptions {
  // Bytes queued for one viewer beyond what its socket holds; more and it is dropped. A full
  // frame is under 64 KiB, so this is many ticks of a busy screen.
  std::size_t maxQueuedBytes = 1024 * 1024;
  // The socket's own send buffer (SO_SNDBUF); 0 keeps the system's. Tests make it small.
  int socketSendBuffer = 0;
};

class ViewerSocketServer {
 public:
  // `inbox` outlives the server (Close ends the thread that posts into it).
  explicit ViewerSocketServer(seam::ViewerInbox& inbox, ViewerSocketOptions options = {});
  ~ViewerSocketServer();
  ViewerSocketServer(const ViewerSocketServer&) = delete;
  ViewerSocketServer& operator=(const ViewerSocketServer&) = delete;

  // Binds the socket and starts the thread; false with LastError() when it cannot.
  bool Open(const std::string& socketPath);
  // Ends the thread and every connection (each reported Disconnected) and removes the socket.
  void Close();
  bool IsOpen() const { return thread_.joinable(); }
  const std::string& LastError() const { return error_; }
  // Connections refused because their peer was another user.
  std::uint64_t RefusedPeers() const { return refusedPeers_.load(); }

  class Link;

 private:
  struct Client;
  void Run();
  void Accept();
  bool ReadFrom(Client& client);
  void Drop(Client& client);

  seam::ViewerInbox& inbox_;
  ViewerSocketOptions options_;
  std::string path_;
  std::string error_;
  int listenFd_ = -1;
  std::shared_ptr<int> wakeFd_;  // eventfd, shared with the links that ring it
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> refusedPeers_{0};
  std::vector<Client> clients_;  // the thread's own
  std::thread thread_;
};

}  // namespace qzt
