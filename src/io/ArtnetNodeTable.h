#pragma once
// The other Art-Net nodes that answered our polls, as listed in the settings dialog.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/ArtnetPackets.h"

namespace qzt {

// One answering node, filled from its ArtPollReply (170 bytes, the layout the node details
// dialog reads).
struct ArtNode {
  uint8_t Ip[4];          // network order
  uint8_t Port[2];        // as received, low byte first
  char ShortName[kShortNameSize];
  char LongName[kLongNameSize];
  char NodeReport[kNodeReportSize];
  uint8_t Net;            // NetSwitch
  uint8_t SubNet;         // SubSwitch
  uint8_t NumPorts[2];    // NumPortsHi, NumPortsLo
  uint8_t PortTypes[4];
  uint8_t SwIn[4];        // low nibble used
  uint8_t SwOut[4];       // low nibble used
  uint8_t Matched;        // 1: one of its ports carries one of our Port-Addresses
  uint8_t Spare;
};
static_assert(sizeof(ArtNode) == 170);

// Our ports, as a reply is compared against them.
struct ArtnetPortSet {
  const uint32_t* inUniverses = nullptr;
  int inCount = 0;
  const uint32_t* outUniverses = nullptr;
  int outCount = 0;
};

// The entry for a reply: names cut to their field and always NUL-terminated; Matched set when
// one of the reply's four ports is a DMX512 input on one of our input Port-Addresses or a
// DMX512 output on one of our output Port-Addresses.
ArtNode NodeFromReply(const ArtPollReplyView& reply, const ArtnetPortSet& ours);

// The line of the node list: "*" for a matched node, else " "; the address as
// "%3u.%3u.%3u.%3u : "; the short name, or the long name when the short name is empty.
std::string NodeListLine(const ArtNode& node);

class ArtnetNodeTable {
 public:
  static constexpr int kCapacity = 15;

  // Appends the node unless one with the same IP address is listed or the table is full.
  bool Add(const ArtNode& node);
  void Clear() { count_ = 0; }
  int Count() const { return count_; }
  const ArtNode& At(int index) const { return nodes_[index]; }

 private:
  std::array<ArtNode, kCapacity> nodes_{};
  int count_ = 0;
};

}  // namespace qzt
