#pragma once
// IPv4 addresses for the Art-Net node: the host's own addresses, the choice of the address
// the node announces, and the networks whose senders the node listens to.
// Addresses are held in host byte order: 2.0.0.5 is 0x02000005.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

constexpr uint32_t kLoopbackIp = 0x7F000001;  // 127.0.0.1

std::optional<uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(uint32_t ip);

struct HostAddress {
  uint32_t address = 0;
  uint32_t netmask = 0;
};

// The host's IPv4 addresses in the order the system lists them. `readable` is false when
// the list could not be read at all.
struct HostAddressTable {
  bool readable = false;
  std::vector<HostAddress> addresses;
};

// Reads the IPv4 addresses of every interface that is up (getifaddrs).
HostAddressTable ReadHostAddresses();

struct LocalIpChoice {
  uint32_t ip = kLoopbackIp;
  bool onArtnetNetwork = false;  // a 2.x.x.x address was found
};

// The first 2.x.x.x address; else the first address that is not 127.0.0.1 (not on the
// Art-Net network); else 127.0.0.1 (not on it either).
LocalIpChoice ChooseLocalIp(const HostAddressTable& table);

// The host address that reaches `destination` without a gateway (the node's socket never
// routes): the first address whose network holds the destination (for 255.255.255.255 the
// first address not on loopback). With `bindIp` other than 0.0.0.0 only that address counts.
// Nullopt when no interface reaches it.
std::optional<uint32_t> AddressTowards(const HostAddressTable& table, uint32_t bindIp,
                                       uint32_t destination);

// The networks whose senders are heard. Holds a fixed number of networks so that testing a
// sender never allocates.
class SenderNetworks {
 public:
  static constexpr int kMaxNetworks = 32;

  // Loopback and every network the host is directly attached to.
  static SenderNetworks AttachedTo(const HostAddressTable& table);
  // A list like "127.0.0.0/8, 2.0.0.0/8, 10.1.2.3": entries separated by commas or blanks,
  // a bare address meaning that one host. Nullopt when an entry is malformed or the list
  // holds more than kMaxNetworks entries, so a typing error never opens the node silently.
  static std::optional<SenderNetworks> Parse(std::string_view text);

  bool Add(uint32_t address, uint32_t netmask);
  bool Accepts(uint32_t ip) const;
  int Count() const { return count_; }

 private:
  struct Network {
    uint32_t address;
    uint32_t netmask;
  };
  std::array<Network, kMaxNetworks> networks_{};
  int count_ = 0;
};

}  // namespace qzt
