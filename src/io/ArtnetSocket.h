#pragma once
// The UDP socket of the Art-Net node, behind an interface so that tests can hand the node
// datagrams and read what it sent without a network.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzt {

// The step of the socket's life that failed, with the system's error number.
enum class ArtnetSocketStep : uint8_t { None, Create, Broadcast, DontRoute, Bind, Send };

struct ArtnetSocketError {
  ArtnetSocketStep step = ArtnetSocketStep::None;
  int error = 0;  // errno
  bool ok() const { return step == ArtnetSocketStep::None; }
  friend bool operator==(const ArtnetSocketError&, const ArtnetSocketError&) = default;
};

// "bind: Address already in use (errno 98)"; empty when nothing failed.
std::string DescribeSocketError(const ArtnetSocketError& failure);

class ArtnetSocket {
 public:
  virtual ~ArtnetSocket() = default;
  // Creates the socket, allowed to broadcast and never routed, and binds it. On failure the
  // socket stays closed and the result names the step.
  virtual ArtnetSocketError Open(uint32_t bindIp, uint16_t port) = 0;
  virtual void Close() = 0;
  // Sends one datagram: 0, or the errno of a failed send. Safe to call from several threads
  // at once.
  virtual int SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) = 0;
  // Waits at most `timeout` for a datagram; true when one can be read.
  virtual bool WaitReadable(std::chrono::nanoseconds timeout) = 0;
  // Takes one waiting datagram without blocking: returns the number of bytes stored (at most
  // `capacity`; the rest of a longer datagram is lost) and the sender, or -1 when none waits.
  virtual int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) = 0;
};

// POSIX UDP socket with SO_BROADCAST and SO_DONTROUTE: without an interface on the target
// network nothing leaves the machine.
class UdpArtnetSocket final : public ArtnetSocket {
 public:
  UdpArtnetSocket() = default;
  ~UdpArtnetSocket() override;
  UdpArtnetSocket(const UdpArtnetSocket&) = delete;
  UdpArtnetSocket& operator=(const UdpArtnetSocket&) = delete;

  ArtnetSocketError Open(uint32_t bindIp, uint16_t port) override;
  void Close() override;
  int SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) override;
  bool WaitReadable(std::chrono::nanoseconds timeout) override;
  int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) override;

 private:
  int fd_ = -1;
};

}  // namespace qzt
