#include "io/osc/OscListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>

#include "io/osc/OscMessage.h"

namespace qzt {

bool OscListener::Fail(const std::string& text) {
  lastError_ = text;
  if (socket_ >= 0) ::close(socket_);
  if (wake_ >= 0) ::close(wake_);
  socket_ = wake_ = -1;
  return false;
}

bool OscListener::Start(const OscListenerSettings& settings, const HostAddressTable& host) {
  Stop();
  lastError_.clear();
  std::optional<SenderNetworks> senders =
      settings.Senders.empty() ? SenderNetworks::AttachedTo(host) : SenderNetworks::Parse(settings.Senders);
  // A list that does not read never opens the listener to everyone.
  if (!senders) return Fail("OSC: 送信元の指定が不正です: " + settings.Senders);
  std::optional<uint32_t> bind = ParseIpv4(settings.BindAddress);
  if (!bind) return Fail("OSC: 受信アドレスが不正です: " + settings.BindAddress);
  if (settings.Port < 0 || settings.Port > 65535)
    return Fail("OSC: ポート番号が不正です: " + std::to_string(settings.Port));

  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return Fail(std::string("OSC: socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(settings.Port));
  addr.sin_addr.s_addr = htonl(*bind);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return Fail("OSC: ポート " + std::to_string(settings.Port) + " を使えません: " + std::strerror(errno));
  socklen_t len = sizeof addr;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort_ = ntohs(addr.sin_port);
  received_.store(0, std::memory_order_relaxed);
  dropped_.store(0, std::memory_order_relaxed);
  unreadable_.store(0, std::memory_order_relaxed);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) return Fail(std::string("OSC: eventfd: ") + std::strerror(errno));
  thread_ = std::thread([this, s = *senders] { Run(s); });
  return true;
}

void OscListener::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (socket_ >= 0) ::close(socket_);
  if (wake_ >= 0) ::close(wake_);
  socket_ = wake_ = -1;
}

void OscListener::Tell(SenderNotices& notices, uint32_t sender, const std::string& what,
                       uint64_t count) {
  if (!notice_ || !notices.Due(sender, SenderNotices::Clock::now())) return;
  notice_("OSC: datagram from " + FormatIpv4(sender) + " " + what + " (" + std::to_string(count) +
          " so far; this sender is logged once an hour)");
}

void OscListener::Run(SenderNetworks senders) {
  ::pthread_setname_np(::pthread_self(), "qzt-osc");
  // Below the frame loop: a flood of datagrams must not take the CPU the 20 ms cycle needs.
  const int tid = static_cast<int>(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, tid);
  if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(nice + 5, 19));
  // One byte more than a datagram may have, so that an oversized one is seen as such.
  uint8_t buffer[kOscMaxDatagram + 1];
  SenderNotices refusedSenders;
  SenderNotices unreadableSenders;
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = ::recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    const uint32_t sender = ntohl(from.sin_addr.s_addr);
    if (from.sin_family != AF_INET || !senders.Accepts(sender)) {
      const uint64_t dropped = dropped_.fetch_add(1, std::memory_order_relaxed) + 1;
      Tell(refusedSenders, sender, "dropped: the sender is outside [OSC] Senders", dropped);
      continue;
    }
    received_.fetch_add(1, std::memory_order_relaxed);
    const std::string why = handler_(buffer, static_cast<std::size_t>(n));
    if (!why.empty()) {
      const uint64_t unreadable = unreadable_.fetch_add(1, std::memory_order_relaxed) + 1;
      Tell(unreadableSenders, sender, "does not read: " + why, unreadable);
    }
  }
}

}  // namespace qzt
