/*
 * Converts IPv4 addresses between text and host-order integers and reads the machine's own
 * addresses into a table. From that table it picks the address to announce, finds the local
 * address that reaches a destination directly, and builds the default set of accepted senders. The
 * selection functions read only the table passed in, so they see no interface change until a new
 * table is read. A sender set can also come from text; both ways go through Add, which keeps the
 * form that Accepts relies on.
 */
#include "io/ArtnetAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdio>

namespace qzt {

std::optional<uint32_t> ParseIpv4(std::string_view text) {
  uint32_t ip = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    unsigned value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    // The length limit refuses "0001" although its value would fit. "010" passes and is decimal
    // 10, not octal.
    if (ec != std::errc() || value > 255 || next - p > 3) return std::nullopt;
    ip = (ip << 8) | value;
    p = next;
  }
  if (p != end) return std::nullopt;
  return ip;
}

std::string FormatIpv4(uint32_t ip) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                ip & 0xFF);
  return text;
}

HostAddressTable ReadHostAddresses() {
  HostAddressTable table;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return table;
  table.readable = true;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so the null test must come before the
    // family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP)) continue;
    HostAddress host;
    host.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    // Without a netmask the address counts as a network of one host.
    host.netmask = a->ifa_netmask
                       ? ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr)
                       : 0xFFFFFFFFu;
    table.addresses.push_back(host);
  }
  ::freeifaddrs(list);
  return table;
}

LocalIpChoice ChooseLocalIp(const HostAddressTable& table) {
  LocalIpChoice choice;
  if (!table.readable) return choice;
  for (const HostAddress& a : table.addresses) {
    if ((a.address >> 24) == 2) {
      choice.ip = a.address;
      choice.onArtnetNetwork = true;
      return choice;
    }
  }
  // Reached only after the whole table held no 2.x.x.x address, so list order decides just among
  // the others.
  for (const HostAddress& a : table.addresses) {
    if (a.address != kLoopbackIp) {
      choice.ip = a.address;
      return choice;
    }
  }
  return choice;
}

namespace {

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;

bool Carries(const HostAddress& a, uint32_t destination) {
  if (destination == kLimitedBroadcast) return (a.address >> 24) != 127;
  return (a.address & a.netmask) == (destination & a.netmask);
}

}  // namespace

std::optional<uint32_t> AddressTowards(const HostAddressTable& table, uint32_t bindIp,
                                       uint32_t destination) {
  for (const HostAddress& a : table.addresses) {
    if (bindIp != 0 && a.address != bindIp) continue;
    if (Carries(a, destination)) return a.address;
  }
  return std::nullopt;
}

SenderNetworks SenderNetworks::AttachedTo(const HostAddressTable& table) {
  SenderNetworks networks;
  networks.Add(0x7F000000, 0xFF000000);
  for (const HostAddress& a : table.addresses) networks.Add(a.address, a.netmask);
  return networks;
}

std::optional<SenderNetworks> SenderNetworks::Parse(std::string_view text) {
  SenderNetworks networks;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ',' || text[pos] == ' ' || text[pos] == '\t') {
      ++pos;
      continue;
    }
    size_t end = text.find_first_of(", \t", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(pos, end - pos);
    pos = end;

    uint32_t netmask = 0xFFFFFFFFu;
    size_t slash = entry.find('/');
    if (slash != std::string_view::npos) {
      std::string_view bits = entry.substr(slash + 1);
      unsigned prefix = 0;
      auto [next, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
      // The whole text after the slash must be the number: "/8x" and a bare "/" both fail.
      if (bits.empty() || ec != std::errc() || next != bits.data() + bits.size() || prefix > 32)
        return std::nullopt;
      // Shifting a 32-bit value by 32 is undefined, hence the separate case for /0. A prefix of 8
      // shifts by 24 and gives 0xFF000000.
      netmask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
      entry = entry.substr(0, slash);
    }
    std::optional<uint32_t> address = ParseIpv4(entry);
    if (!address || !networks.Add(*address, netmask)) return std::nullopt;
  }
  // Text holding only separators gives an empty set, which accepts no sender.
  return networks;
}

bool SenderNetworks::Add(uint32_t address, uint32_t netmask) {
  for (int i = 0; i < count_; ++i) {
    if (networks_[i].netmask == netmask && networks_[i].address == (address & netmask)) return true;
  }
  if (count_ == kMaxNetworks) return false;
  networks_[count_++] = Network{address & netmask, netmask};
  return true;
}

bool SenderNetworks::Accepts(uint32_t ip) const {
  for (int i = 0; i < count_; ++i) {
    if ((ip & networks_[i].netmask) == networks_[i].address) return true;
  }
  return false;
}

}  // namespace qzt
