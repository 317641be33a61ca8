#include "io/ArtnetPackets.h"

#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr uint8_t kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr uint8_t kProtocolVersion = 14;

template <size_t N>
void WriteHeader(std::array<uint8_t, N>& packet, uint16_t opCode) {
  std::memcpy(packet.data(), kId, sizeof kId);
  packet[8] = opCode & 0xFF;
  packet[9] = opCode >> 8;
}

}  // namespace

ArtPollPacket MakeArtPoll() {
  ArtPollPacket packet{};
  WriteHeader(packet, kOpPoll);
  packet[10] = 0;
  packet[11] = kProtocolVersion;
  packet[12] = 0x02;  // send ArtPollReply whenever node conditions change
  return packet;
}

ArtDmxPacket MakeArtDmx(uint32_t portAddress) {
  ArtDmxPacket packet{};
  WriteHeader(packet, kOpDmx);
  packet[10] = 0;
  packet[11] = kProtocolVersion;
  SetArtDmxPortAddress(packet, portAddress);
  packet[16] = kDmxChannels >> 8;
  packet[17] = kDmxChannels & 0xFF;
  return packet;
}

void SetArtDmxPortAddress(ArtDmxPacket& packet, uint32_t portAddress) {
  packet[14] = PortSubUni(portAddress);
  packet[15] = PortNet(portAddress);
}

ArtPollReplyPacket MakeArtPollReply(uint32_t localIp) {
  ArtPollReplyPacket packet{};
  WriteHeader(packet, kOpPollReply);
  packet[10] = localIp >> 24;
  packet[11] = (localIp >> 16) & 0xFF;
  packet[12] = (localIp >> 8) & 0xFF;
  packet[13] = localIp & 0xFF;
  packet[14] = kArtnetPort & 0xFF;
  packet[15] = kArtnetPort >> 8;
  packet[21] = 0x02;  // Oem
  std::memcpy(packet.data() + 108, "OK", 2);
  return packet;
}

void SetArtPollReplyNames(ArtPollReplyPacket& packet, std::string_view shortName,
                          std::string_view longName) {
  WriteSjisField(reinterpret_cast<char*>(packet.data() + 26), kShortNameSize, shortName);
  WriteSjisField(reinterpret_cast<char*>(packet.data() + 44), kLongNameSize, longName);
}

uint16_t ArtnetOpCode(const uint8_t* data, size_t size) {
  if (size < kArtnetMinSize || std::memcmp(data, kId, sizeof kId) != 0) return 0;
  return static_cast<uint16_t>(data[8] | (data[9] << 8));
}

bool ParseArtDmx(const uint8_t* datagram, size_t size, ArtDmxView& out) {
  if (size < kArtDmxHeaderSize) return false;
  out.subUni = datagram[14];
  out.net = datagram[15];
  out.length = static_cast<uint16_t>((datagram[16] << 8) | datagram[17]);
  out.data = datagram + kArtDmxHeaderSize;
  out.dataComplete = size - kArtDmxHeaderSize >= out.length;
  return true;
}

bool ParseArtPollReply(const uint8_t* datagram, size_t size, ArtPollReplyView& out) {
  if (size < kArtPollReplyMinSize) return false;
  std::memcpy(out.ip, datagram + 10, 4);
  std::memcpy(out.port, datagram + 14, 2);
  out.netSwitch = datagram[18];
  out.subSwitch = datagram[19];
  out.shortName = datagram + 26;
  out.longName = datagram + 44;
  out.nodeReport = datagram + 108;
  out.numPortsHi = datagram[172];
  out.numPortsLo = datagram[173];
  std::memcpy(out.portTypes, datagram + 174, 4);
  std::memcpy(out.goodInput, datagram + 178, 4);
  std::memcpy(out.swIn, datagram + 186, 4);
  std::memcpy(out.swOut, datagram + 190, 4);
  return true;
}

namespace {

bool ReplySwitchesCarry(const ArtPollReplyView& reply, uint8_t swByte, uint32_t portAddress) {
  return PortNet(portAddress) == reply.netSwitch && PortSubNet(portAddress) == reply.subSwitch &&
         PortUniverse(portAddress) == (swByte & 0x0F);
}

}  // namespace

bool ReplyInputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress) {
  return (reply.portTypes[b] & 0x7F) == 0x40 && ReplySwitchesCarry(reply, reply.swIn[b], portAddress);
}

bool ReplyOutputCarries(const ArtPollReplyView& reply, int b, uint32_t portAddress) {
  return (reply.portTypes[b] & 0xBF) == 0x80 &&
         ReplySwitchesCarry(reply, reply.swOut[b], portAddress);
}

}  // namespace qzt
