#pragma once
// Art-Net (protocol version 14) packets as this node sends and reads them: bytes in, bytes
// out, no sockets. Fields this node does not use are zero when sent and ignored when read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qzt {

constexpr uint16_t kArtnetPort = 6454;  // 0x1936, for sending and receiving
constexpr uint16_t kOpPoll = 0x2000;
constexpr uint16_t kOpPollReply = 0x2100;
constexpr uint16_t kOpDmx = 0x5000;

constexpr size_t kArtPollSize = 18;
constexpr size_t kArtDmxHeaderSize = 18;  // up to the data
constexpr size_t kDmxChannels = 512;
constexpr size_t kArtDmxSize = kArtDmxHeaderSize + kDmxChannels;  // 530
constexpr size_t kArtPollReplySize = 240;
// A received ArtPollReply must reach the last field read from it (SwOut[3] at 193).
constexpr size_t kArtPollReplyMinSize = 194;
// Shorter datagrams carry no OpCode worth reading.
constexpr size_t kArtnetMinSize = 14;

constexpr size_t kShortNameSize = 18;
constexpr size_t kLongNameSize = 64;
constexpr size_t kNodeReportSize = 64;

// Where the fields lie in the packets this node sends and reads. The same table serves the
// builders, the parsers, the node and the tests that make datagrams of other nodes.
namespace artnet_field {
constexpr size_t kId = 0;          // "Art-Net" and a NUL
constexpr size_t kOpCode = 8;      // little-endian
constexpr size_t kProtVerHi = 10;  // ArtPoll, ArtDmx
constexpr size_t kProtVerLo = 11;
// ArtPoll
constexpr size_t kPollFlags = 12;
// ArtDmx
constexpr size_t kDmxSubUni = 14;
constexpr size_t kDmxNet = 15;
constexpr size_t kDmxLength = 16;  // big-endian
constexpr size_t kDmxData = 18;
// ArtPollReply
constexpr size_t kReplyIp = 10;  // four bytes, network order
constexpr size_t kReplyPort = 14;  // little-endian
constexpr size_t kReplyNetSwitch = 18;
constexpr size_t kReplySubSwitch = 19;
constexpr size_t kReplyOem = 20;  // big-endian: OemHi, Oem
constexpr size_t kReplyShortName = 26;
constexpr size_t kReplyLongName = 44;
constexpr size_t kReplyNodeReport = 108;
constexpr size_t kReplyNumPorts = 172;  // big-endian: NumPortsHi, NumPortsLo
constexpr size_t kReplyPortTypes = 174;
constexpr size_t kReplyGoodInput = 178;
constexpr size_t kReplySwIn = 186;
constexpr size_t kReplySwOut = 190;
}  // namespace artnet_field

// 16-bit fields: Art-Net writes some low byte first and some high byte first.
inline void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = value & 0xFF;
  at[1] = value >> 8;
}
inline void PutBe16(uint8_t* at, uint16_t value) {
  at[0] = value >> 8;
  at[1] = value & 0xFF;
}
inline uint16_t GetLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint16_t GetBe16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

using ArtPollPacket = std::array<uint8_t, kArtPollSize>;
using ArtDmxPacket = std::array<uint8_t, kArtDmxSize>;
using ArtPollReplyPacket = std::array<uint8_t, kArtPollReplySize>;

// Port-Address: bits 14..8 Net, 7..4 Sub-Net, 3..0 Universe.
constexpr uint32_t kPortAddressMask = 0x7FFF;
constexpr uint8_t PortNet(uint32_t portAddress) { return (portAddress >> 8) & 0x7F; }
constexpr uint8_t PortSubUni(uint32_t portAddress) { return portAddress & 0xFF; }
constexpr uint8_t PortSubNet(uint32_t portAddress) { return (portAddress >> 4) & 0x0F; }
constexpr uint8_t PortUniverse(uint32_t portAddress) { return portAddress & 0x0F; }

// ArtPoll asking to be told of changes (Flags 0x02).
ArtPollPacket MakeArtPoll();

// ArtDmx with 512 zero levels for `portAddress`.
ArtDmxPacket MakeArtDmx(uint32_t portAddress);
// Rewrites Net and SubUni of an ArtDmx packet.
void SetArtDmxPortAddress(ArtDmxPacket& packet, uint32_t portAddress);
inline uint8_t* ArtDmxData(ArtDmxPacket& packet) { return packet.data() + artnet_field::kDmxData; }

// ArtPollReply announcing `localIp` (host order), OEM 0x0002, node report "OK", no ports.
ArtPollReplyPacket MakeArtPollReply(uint32_t localIp);
// Writes both names (UTF-8) into the reply in CP932, cut to 17 and 63 bytes without splitting
// a double-byte character, NUL-filled.
void SetArtPollReplyNames(ArtPollReplyPacket& packet, std::string_view shortName,
                          std::string_view longName);

// The OpCode of an Art-Net datagram; 0 when it is shorter than kArtnetMinSize or does not
// start with "Art-Net" and a NUL.
uint16_t ArtnetOpCode(const uint8_t* data, size_t size);

// A received ArtDmx. `data` points into the datagram; `dataComplete` tells whether the
// datagram really holds the `length` bytes its header announces.
struct ArtDmxView {
  uint8_t subUni = 0;
  uint8_t net = 0;
  uint16_t length = 0;
  const uint8_t* data = nullptr;
  bool dataComplete = false;
};
// False when the datagram is too short to hold the ArtDmx header.
bool ParseArtDmx(const uint8_t* datagram, size_t size, ArtDmxView& out);

// The fields of a received ArtPollReply that this node uses. Names point into the datagram
// and are not NUL-terminated when they fill their field.
struct ArtPollReplyView {
  uint8_t ip[4] = {};
  uint8_t port[2] = {};
  uint8_t netSwitch = 0;
  uint8_t subSwitch = 0;
  const uint8_t* shortName = nullptr;   // kShortNameSize bytes
  const uint8_t* longName = nullptr;    // kLongNameSize bytes
  const uint8_t* nodeReport = nullptr;  // kNodeReportSize bytes
  uint8_t numPortsHi = 0;
  uint8_t numPortsLo = 0;
  uint8_t portTypes[4] = {};
  uint8_t goodInput[4] = {};
  uint8_t swIn[4] = {};
  uint8_t swOut[4] = {};
};
// False when the datagram is shorter than kArtPollReplyMinSize.
bool ParseArtPollReply(const uint8_t* datagram, size_t size, ArtPollReplyView& out);

// Whether a reply's port b is a DMX512 input (PortTypes bit 7 ignored) or output (bit 6
// ignored) carrying `portAddress`.
bool ReplyInputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress);
bool ReplyOutputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress);

}  // namespace qzt
