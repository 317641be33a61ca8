#pragma once
// The UDP socket of the Art-Net node, behind an interface so that tests can hand the node
// datagrams and read what it sent without a network.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qzt {

class ArtnetSocket {
 public:
  enum class OpenResult { Bound, CreateFailed, BindFailed };

  virtual ~ArtnetSocket() = default;
  // Creates the socket, allowed to broadcast and never routed, and binds it.
  virtual OpenResult Open(uint32_t bindIp, uint16_t port) = 0;
  virtual void Close() = 0;
  // Sends one datagram; errors are ignored. Safe to call from several threads at once.
  virtual void SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) = 0;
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

  OpenResult Open(uint32_t bindIp, uint16_t port) override;
  void Close() override;
  void SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) override;
  bool WaitReadable(std::chrono::nanoseconds timeout) override;
  int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) override;

 private:
  int fd_ = -1;
};

}  // namespace qzt
