/*
 * Turns a parsed ArtPollReply into a self-contained node entry, formats entries as list lines and
 * keeps them in a fixed-size table. The entry copies the names out of the datagram, so it stays
 * valid after the receive buffer is reused. The table takes no lock; its owner must.
 */
#include "io/ArtnetNodeTable.h"

#include <cstdio>
#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

// The source must hold at least size - 1 bytes; its last byte gives way to the NUL.
void CopyName(char* field, size_t size, const uint8_t* source) {
  std::memcpy(field, source, size - 1);
  field[size - 1] = '\0';
}

bool MatchesOurPorts(const ArtPollReplyView& reply, const ArtnetPortSet& ours) {
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < ours.inCount; ++i) {
      if (ReplyInputCarries(reply, b, ours.inUniverses[i])) return true;
    }
    for (int i = 0; i < ours.outCount; ++i) {
      if (ReplyOutputCarries(reply, b, ours.outUniverses[i])) return true;
    }
  }
  return false;
}

}  // namespace

ArtNode NodeFromReply(const ArtPollReplyView& reply, const ArtnetPortSet& ours) {
  ArtNode node{};
  std::memcpy(node.Ip, reply.ip, 4);
  std::memcpy(node.Port, reply.port, 2);
  CopyName(node.ShortName, sizeof node.ShortName, reply.shortName);
  CopyName(node.LongName, sizeof node.LongName, reply.longName);
  CopyName(node.NodeReport, sizeof node.NodeReport, reply.nodeReport);
  node.Net = reply.netSwitch;
  node.SubNet = reply.subSwitch;
  node.NumPorts[0] = reply.numPortsHi;
  node.NumPorts[1] = reply.numPortsLo;
  std::memcpy(node.PortTypes, reply.portTypes, 4);
  std::memcpy(node.SwIn, reply.swIn, 4);
  std::memcpy(node.SwOut, reply.swOut, 4);
  // Worked out once, against the ports as they are now; a later change of ours leaves stored
  // entries as they were.
  node.Matched = MatchesOurPorts(reply, ours) ? 1 : 0;
  return node;
}

std::string NodeListLine(const ArtNode& node) {
  char address[32];
  std::snprintf(address, sizeof address, "%3u.%3u.%3u.%3u : ", node.Ip[0], node.Ip[1], node.Ip[2],
                node.Ip[3]);
  const char* name = node.ShortName[0] ? node.ShortName : node.LongName;
  // Must follow the same choice as the name, since the two fields differ in size.
  const size_t width = node.ShortName[0] ? sizeof node.ShortName : sizeof node.LongName;
  std::string line = node.Matched ? "*" : " ";
  line += address;
  line += ReadSjisField(name, width);
  return line;
}

bool ArtnetNodeTable::Add(const ArtNode& node) {
  for (int i = 0; i < count_; ++i) {
    // The first reply from an address wins: later ones change nothing until Clear.
    if (std::memcmp(nodes_[i].Ip, node.Ip, 4) == 0) return false;
  }
  if (count_ == kCapacity) return false;
  nodes_[count_++] = node;
  return true;
}

}  // namespace qzt
