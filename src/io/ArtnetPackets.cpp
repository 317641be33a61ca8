/*
 * Builds the three packets the node sends and reads the ones it receives, using fixed arrays and
 * no allocation. Builders start from zeroed arrays and fill in only the fields in use. For
 * received data, ArtnetOpCode checks the identifier and tells which parser applies; the parsers
 * themselves check only the size. Their views point into the datagram and are valid only while its
 * buffer is unchanged.
 */
#include "io/ArtnetPackets.h"

#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr uint8_t kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr uint8_t kProtocolVersion = 14;

namespace f = artnet_field;

// Leaves the protocol version to the callers: in an ArtPollReply the bytes at offsets 10 and 11
// already belong to the IP address.
template <size_t N>
void WriteHeader(std::array<uint8_t, N>& packet, uint16_t opCode) {
  std::memcpy(packet.data() + f::kId, kId, sizeof kId);
  PutLe16(packet.data() + f::kOpCode, opCode);
}

}  // namespace

ArtPollPacket MakeArtPoll() {
  ArtPollPacket packet{};
  WriteHeader(packet, kOpPoll);
  packet[f::kProtVerHi] = 0;
  packet[f::kProtVerLo] = kProtocolVersion;
  packet[f::kPollFlags] = 0x02;  // send ArtPollReply whenever node conditions change
  return packet;
}

ArtDmxPacket MakeArtDmx(uint32_t portAddress) {
  ArtDmxPacket packet{};
  WriteHeader(packet, kOpDmx);
  packet[f::kProtVerHi] = 0;
  packet[f::kProtVerLo] = kProtocolVersion;
  SetArtDmxPortAddress(packet, portAddress);
  PutBe16(packet.data() + f::kDmxLength, kDmxChannels);
  return packet;
}

void SetArtDmxPortAddress(ArtDmxPacket& packet, uint32_t portAddress) {
  // 0x0123 becomes SubUni 0x23 and Net 0x01.
  packet[f::kDmxSubUni] = PortSubUni(portAddress);
  packet[f::kDmxNet] = PortNet(portAddress);
}

ArtPollReplyPacket MakeArtPollReply(uint32_t localIp) {
  ArtPollReplyPacket packet{};
  WriteHeader(packet, kOpPollReply);
  // Two big-endian halves give network order: 0x02000005 is written as 2, 0 and then 0, 5.
  PutBe16(packet.data() + f::kReplyIp, localIp >> 16);
  PutBe16(packet.data() + f::kReplyIp + 2, localIp & 0xFFFF);
  PutLe16(packet.data() + f::kReplyPort, kArtnetPort);
  PutBe16(packet.data() + f::kReplyOem, 0x0002);
  std::memcpy(packet.data() + f::kReplyNodeReport, "OK", 2);
  return packet;
}

void SetArtPollReplyNames(ArtPollReplyPacket& packet, std::string_view shortName,
                          std::string_view longName) {
  WriteSjisField(reinterpret_cast<char*>(packet.data() + f::kReplyShortName), kShortNameSize,
                 shortName);
  WriteSjisField(reinterpret_cast<char*>(packet.data() + f::kReplyLongName), kLongNameSize,
                 longName);
}

uint16_t ArtnetOpCode(const uint8_t* data, size_t size) {
  // The size test comes first so that the comparison and the OpCode read stay inside the datagram.
  // The result 0 matches none of the OpCodes the node handles.
  if (size < kArtnetMinSize || std::memcmp(data + f::kId, kId, sizeof kId) != 0) return 0;
  return GetLe16(data + f::kOpCode);
}

bool ParseArtDmx(const uint8_t* datagram, size_t size, ArtDmxView& out) {
  if (size < kArtDmxHeaderSize) return false;
  out.subUni = datagram[f::kDmxSubUni];
  out.net = datagram[f::kDmxNet];
  out.length = GetBe16(datagram + f::kDmxLength);
  out.data = datagram + f::kDmxData;
  // The size test above keeps this subtraction from wrapping. A 100-byte datagram announcing 512
  // levels holds only 82 and is incomplete. The length itself is not limited here; the caller must
  // check it before copying.
  out.dataComplete = size - kArtDmxHeaderSize >= out.length;
  return true;
}

bool ParseArtPollReply(const uint8_t* datagram, size_t size, ArtPollReplyView& out) {
  // This one test covers every fixed offset read below.
  if (size < kArtPollReplyMinSize) return false;
  std::memcpy(out.ip, datagram + f::kReplyIp, 4);
  std::memcpy(out.port, datagram + f::kReplyPort, 2);
  out.netSwitch = datagram[f::kReplyNetSwitch];
  out.subSwitch = datagram[f::kReplySubSwitch];
  out.shortName = datagram + f::kReplyShortName;
  out.longName = datagram + f::kReplyLongName;
  out.nodeReport = datagram + f::kReplyNodeReport;
  out.numPortsHi = datagram[f::kReplyNumPorts];
  out.numPortsLo = datagram[f::kReplyNumPorts + 1];
  std::memcpy(out.portTypes, datagram + f::kReplyPortTypes, 4);
  std::memcpy(out.goodInput, datagram + f::kReplyGoodInput, 4);
  std::memcpy(out.swIn, datagram + f::kReplySwIn, 4);
  std::memcpy(out.swOut, datagram + f::kReplySwOut, 4);
  return true;
}

namespace {

// Net and Sub-Net are shared by the whole reply, while each port has its own Universe in the low
// nibble. Port-Address 0x0123 needs netSwitch 1, subSwitch 2 and a switch byte ending in 3.
bool ReplySwitchesCarry(const ArtPollReplyView& reply, uint8_t swByte, uint32_t portAddress) {
  return PortNet(portAddress) == reply.netSwitch && PortSubNet(portAddress) == reply.subSwitch &&
         PortUniverse(portAddress) == (swByte & 0x0F);
}

}  // namespace

bool ReplyInputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress) {
  // A port that is both input and output (0xC0) passes here and in the output test; other low bits
  // mean another protocol and fail.
  return (reply.portTypes[b] & 0x7F) == 0x40 && ReplySwitchesCarry(reply, reply.swIn[b], portAddress);
}

bool ReplyOutputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress) {
  return (reply.portTypes[b] & 0xBF) == 0x80 &&
         ReplySwitchesCarry(reply, reply.swOut[b], portAddress);
}

}  // namespace qzt
