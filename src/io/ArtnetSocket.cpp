/*
 * Carries the node's datagrams over one non-blocking POSIX UDP socket. The descriptor is the only
 * state: -1 means closed, and sending, waiting and receiving then fail without a system call. Open
 * sets the options before binding, and a failing step closes the descriptor again. Addresses and
 * ports are in host order for callers and are converted only at the system calls.
 */
#include "io/ArtnetSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace qzt {
namespace {

sockaddr_in MakeAddress(uint32_t ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  return address;
}

const char* StepName(ArtnetSocketStep step) {
  switch (step) {
    case ArtnetSocketStep::None: return "";
    case ArtnetSocketStep::Create: return "socket";
    case ArtnetSocketStep::Broadcast: return "SO_BROADCAST";
    case ArtnetSocketStep::DontRoute: return "SO_DONTROUTE";
    case ArtnetSocketStep::Bind: return "bind";
    case ArtnetSocketStep::Send: return "sendto";
  }
  // Reached only by a value outside the enumerators; with no default case a compiler can warn when
  // a step is added.
  return "?";
}

}  // namespace

std::string DescribeSocketError(const ArtnetSocketError& failure) {
  if (failure.ok()) return {};
  return std::string(StepName(failure.step)) + ": " +
         std::generic_category().message(failure.error) + " (errno " +
         std::to_string(failure.error) + ")";
}

UdpArtnetSocket::~UdpArtnetSocket() { Close(); }

ArtnetSocketError UdpArtnetSocket::Open(uint32_t bindIp, uint16_t port) {
  // Drops the descriptor of an earlier Open, which would otherwise leak.
  Close();
  auto fail = [this](ArtnetSocketStep step) {
    // errno is saved before Close, whose own system call could overwrite it.
    ArtnetSocketError failure{step, errno};
    Close();
    return failure;
  };
  // Non-blocking, so a full send buffer comes back as an error from SendTo instead of stalling a
  // frame.
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return fail(ArtnetSocketStep::Create);
  const int on = 1;
  if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return fail(ArtnetSocketStep::Broadcast);
  if (::setsockopt(fd_, SOL_SOCKET, SO_DONTROUTE, &on, sizeof on) != 0)
    return fail(ArtnetSocketStep::DontRoute);
  sockaddr_in address = MakeAddress(bindIp, port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return fail(ArtnetSocketStep::Bind);
  return {};
}

void UdpArtnetSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close harmless; the old number may by then belong to another open file.
  fd_ = -1;
}

int UdpArtnetSocket::SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) {
  if (fd_ < 0) return EBADF;
  sockaddr_in address = MakeAddress(ip, port);
  // MSG_DONTROUTE as well as SO_DONTROUTE: a send must never take a gateway.
  ssize_t sent = ::sendto(fd_, data, size, MSG_DONTROUTE,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent < 0) return errno;
  return static_cast<size_t>(sent) == size ? 0 : EMSGSIZE;
}

bool UdpArtnetSocket::WaitReadable(std::chrono::nanoseconds timeout) {
  if (fd_ < 0) return false;
  // ppoll refuses a negative time, so a deadline already past becomes a check without waiting.
  if (timeout.count() < 0) timeout = std::chrono::nanoseconds(0);
  timespec wait{};
  // 1,500,000,000 ns splits into 1 s and 500,000,000 ns; tv_nsec must stay below one second.
  wait.tv_sec = static_cast<time_t>(timeout.count() / 1000000000);
  wait.tv_nsec = static_cast<long>(timeout.count() % 1000000000);
  pollfd entry{fd_, POLLIN, 0};
  // An interrupted wait returns -1 and looks like a timeout, so callers must recompute their
  // deadline rather than assume it has passed.
  return ::ppoll(&entry, 1, &wait, nullptr) > 0 && (entry.revents & POLLIN);
}

int UdpArtnetSocket::Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) {
  if (fd_ < 0) return -1;
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                         &fromSize);
  if (n < 0) return -1;
  // 0 stands for an unknown sender.
  senderIp = fromSize >= sizeof from && from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
  // An empty datagram gives 0, which is distinct from the -1 for nothing received.
  return static_cast<int>(n);
}

}  // namespace qzt
