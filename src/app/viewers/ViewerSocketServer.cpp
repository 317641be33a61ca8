/*
 * Accepts viewers on a UNIX socket and carries bytes both ways between them and the inbox, using
 * one thread that sleeps in poll. Incoming bytes are split into messages and posted to the inbox;
 * outgoing ones are written by the sending thread when possible and otherwise queued in the Link,
 * whose eventfd ring makes the poll thread flush them. Failures and overflows just mark a Link as
 * closing, and the poll thread then drops it. The client list belongs to that thread, while a
 * Link's queue, descriptor and flags are shared under its mutex.
 */
#include "app/viewers/ViewerSocketServer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/IpcChannel.h"
#include "ui/remote/SeamWire.h"

namespace qzt {

namespace {

constexpr std::size_t kMaxClients = 64;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int kReadsPerWake = 4;  // then the other viewers get their turn

// Adds one to the eventfd's counter, which makes poll return. Several rings before the next read
// merge into one wake-up.
void Ring(int fd) {
  const std::uint64_t one = 1;
  ssize_t ignored = ::write(fd, &one, sizeof one);
  (void)ignored;
}

}  // namespace

// One viewer's connection. The main thread sends straight into the socket while its queue
// is empty and queues the rest for the transport's thread; the descriptor is closed only
// under the lock, so a Send never meets a descriptor that was closed and reused.
class ViewerSocketServer::Link final : public seam::ViewerLink {
 public:
  Link(int fd, std::string peer, std::shared_ptr<int> wake, std::size_t cap)
      : fd_(fd), peer_(std::move(peer)), wake_(std::move(wake)), cap_(cap) {}

  void Send(std::string bytes) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || closing_) return;
    // Direct sending is allowed only with an empty queue; otherwise new bytes would overtake the
    // queued ones and break the stream.
    if (out_.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closing_ = true;
        Ring(*wake_);
        return;
      }
      // A partial send keeps the rest: if the socket takes 6000 of 10000 bytes, the last 4000 are
      // queued below. On EAGAIN or EINTR nothing was taken and the whole message is queued.
      if (n > 0) bytes.erase(0, static_cast<std::size_t>(n));
      if (bytes.empty()) return;
    }
    // Reaching the cap exactly is still allowed. With the default of 1048576, 1000000 queued bytes
    // plus 60000 new ones go over it.
    if (out_.size() + bytes.size() > cap_) {
      // It does not read: drop it rather than keep its backlog.
      closing_ = true;
      overflowed_ = true;
    } else {
      out_ += bytes;
    }
    // Wakes the thread in both cases: to poll for POLLOUT now that bytes wait, or to drop the
    // link.
    Ring(*wake_);
  }

  void Close() override {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
    Ring(*wake_);
  }

  std::string PeerName() const override { return peer_; }

  // --- the transport's thread ---
  bool HasQueued() {
    std::lock_guard lock(mutex_);
    return !out_.empty();
  }
  bool Closing() {
    std::lock_guard lock(mutex_);
    return closing_;
  }
  bool Overflowed() {
    std::lock_guard lock(mutex_);
    return overflowed_;
  }
  // Writes what the socket takes now; false when the socket failed.
  bool Flush() {
    std::lock_guard lock(mutex_);
    while (!out_.empty() && fd_ >= 0) {
      const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        out_.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // A full socket is no failure: the rest stays queued for the next POLLOUT.
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
  }
  // Setting fd_ to -1 turns later Sends into no-ops, though the hub may still hold the link.
  void Shut() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closing_ = true;
    out_.clear();
  }

 private:
  std::mutex mutex_;
  int fd_;
  const std::string peer_;
  const std::shared_ptr<int> wake_;
  const std::size_t cap_;
  std::string out_;
  bool closing_ = false;
  bool overflowed_ = false;
};

// fd repeats the Link's descriptor for poll and read on the transport thread; the Link is the one
// that closes it. The splitter keeps an unfinished message between reads.
struct ViewerSocketServer::Client {
  std::shared_ptr<Link> link;
  int fd = -1;
  seam::FrameSplitter splitter{seam::kMaxViewerMessage};
};

ViewerSocketServer::ViewerSocketServer(seam::ViewerInbox& inbox, ViewerSocketOptions options)
    : inbox_(inbox), options_(options) {}

ViewerSocketServer::~ViewerSocketServer() { Close(); }

bool ViewerSocketServer::Open(const std::string& socketPath) {
  Close();
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // The links share this descriptor, so it is closed when the last of them lets go, and a late
  // ring still has a valid target.
  wakeFd_ = std::shared_ptr<int>(new int(wake), [](int* fd) {
    ::close(*fd);
    delete fd;
  });
  listenFd_ = ListenOwnerOnly(socketPath, error_);
  if (listenFd_ < 0) {
    wakeFd_.reset();
    return false;
  }
  path_ = socketPath;
  error_.clear();
  stop_ = false;
  // Started last, because Run reads the descriptors and stop_ set above.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ViewerSocketServer::Close() {
  if (thread_.joinable()) {
    // Set before the ring, so the woken thread finds it. The listener is closed after the join,
    // since the thread polls it until then.
    stop_ = true;
    Ring(*wakeFd_);
    thread_.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
    listenFd_ = -1;
  }
  wakeFd_.reset();
}

void ViewerSocketServer::Run() {
  pthread_setname_np(pthread_self(), "qzt-attach");
  std::vector<pollfd> fds;
  while (!stop_) {
    fds.clear();
    fds.push_back({*wakeFd_, POLLIN, 0});
    // At the client limit the listener is polled for no events; otherwise a waiting connection
    // would make poll return again and again.
    fds.push_back({listenFd_, static_cast<short>(clients_.size() < kMaxClients ? POLLIN : 0), 0});
    for (Client& c : clients_)
      fds.push_back({c.fd, static_cast<short>(POLLIN | (c.link->HasQueued() ? POLLOUT : 0)), 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      // Resets the counter to zero, without which the next poll would return at once.
      ssize_t ignored = ::read(*wakeFd_, &count, sizeof count);
      (void)ignored;
    }
    // The clients polled are the first fds.size() - 2; Accept appends after them.
    const std::size_t polled = fds.size() - 2;
    for (std::size_t i = 0; i < polled; ++i) {
      Client& c = clients_[i];
      const short ev = fds[i + 2].revents;
      if ((ev & POLLOUT) && !c.link->Flush()) c.link->Close();
      if ((ev & (POLLIN | POLLHUP | POLLERR)) && !ReadFrom(c)) c.link->Close();
    }
    if (fds[1].revents & POLLIN) Accept();
    // The index stays put after an erase, because the next client has moved into that slot.
    for (std::size_t i = 0; i < clients_.size();) {
      if (!clients_[i].link->Closing()) {
        ++i;
        continue;
      }
      Drop(clients_[i]);
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (Client& c : clients_) Drop(c);
  clients_.clear();
}

void ViewerSocketServer::Accept() {
  while (clients_.size() < kMaxClients) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    unsigned uid = 0;
    int pid = 0;
    if (!PeerCredentials(fd, uid, pid) || !PeerIsSameUser(fd)) {
      ++refusedPeers_;
      ::close(fd);
      continue;
    }
    if (options_.socketSendBuffer > 0)
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options_.socketSendBuffer,
                   sizeof options_.socketSendBuffer);
    Client c;
    c.fd = fd;
    c.link = std::make_shared<Link>(fd, "uid " + std::to_string(uid) + " pid " + std::to_string(pid),
                                    wakeFd_, options_.maxQueuedBytes);
    // Announced before anything is read from it, so the inbox hears of a link before its first
    // message.
    inbox_.Connected(c.link);
    clients_.push_back(std::move(c));
  }
}

bool ViewerSocketServer::ReadFrom(Client& c) {
  char buffer[kReadChunk];
  // At most 4 reads of 16 KiB, so 64 KiB per wake; poll reports whatever is left again next time.
  for (int reads = 0; reads < kReadsPerWake; ++reads) {
    const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.splitter.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
    std::string body;
    for (;;) {
      const auto status = c.splitter.Next(body);
      if (status == seam::FrameSplitter::Status::NeedMore) break;
      if (status == seam::FrameSplitter::Status::Refused) return false;
      inbox_.Received(c.link, std::move(body));
      body.clear();
    }
    // A short read means the socket was drained, which saves a further read that would likely find
    // nothing.
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
  return true;
}

void ViewerSocketServer::Drop(Client& c) {
  c.link->Flush();  // what is queued still goes, as far as the socket takes it
  c.link->Shut();
  // Reported last, when the descriptor is already closed and no more messages can follow from this
  // link.
  inbox_.Disconnected(c.link);
}

}  // namespace qzt
