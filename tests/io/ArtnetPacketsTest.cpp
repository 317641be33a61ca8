#include "io/ArtnetPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qzt {
namespace {

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, data + size}; }

const std::vector<uint8_t> kId = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

TEST(ArtnetPackets, ArtPollIsEighteenBytesAskingForChangeReplies) {
  ArtPollPacket poll = MakeArtPoll();
  std::vector<uint8_t> expected = kId;
  expected.insert(expected.end(), {0x00, 0x20, 0, 14, 0x02, 0, 0, 0, 0, 0});
  EXPECT_EQ(Bytes(poll.data(), poll.size()), expected);
}

TEST(ArtnetPackets, ArtDmxCarriesPortAddressAndFullUniverse) {
  ArtDmxPacket dmx = MakeArtDmx(0x1234);
  ASSERT_EQ(dmx.size(), 530u);
  std::vector<uint8_t> header = kId;
  header.insert(header.end(), {0x00, 0x50, 0, 14, 0, 0, 0x34, 0x12, 0x02, 0x00});
  EXPECT_EQ(Bytes(dmx.data(), 18), header);
  for (size_t i = 18; i < dmx.size(); ++i) ASSERT_EQ(dmx[i], 0) << i;

  // Net has seven bits: bit 15 of a Port-Address never reaches the packet.
  SetArtDmxPortAddress(dmx, 0xFF21);
  EXPECT_EQ(dmx[14], 0x21);
  EXPECT_EQ(dmx[15], 0x7F);
  ArtDmxData(dmx)[511] = 9;
  EXPECT_EQ(dmx[529], 9);
}

TEST(ArtnetPackets, ArtPollReplyAnnouncesAddressNamesAndNoPorts) {
  ArtPollReplyPacket reply = MakeArtPollReply(0x02000005);
  SetArtPollReplyNames(reply, "Morvath/QZT", "Morvath/QZT long");
  ASSERT_EQ(reply.size(), 240u);
  std::vector<uint8_t> expected(240, 0);
  std::memcpy(expected.data(), kId.data(), 8);
  expected[9] = 0x21;
  expected[10] = 2, expected[11] = 0, expected[12] = 0, expected[13] = 5;
  expected[14] = 0x36, expected[15] = 0x19;
  expected[21] = 0x02;
  std::memcpy(expected.data() + 26, "Morvath/QZT", 11);
  std::memcpy(expected.data() + 44, "Morvath/QZT long", 16);
  std::memcpy(expected.data() + 108, "OK", 2);
  EXPECT_EQ(Bytes(reply.data(), reply.size()), expected);
}

TEST(ArtnetPackets, NodeNamesAreCutToTheirFieldsInShiftJis) {
  ArtPollReplyPacket reply = MakeArtPollReply(0);
  SetArtPollReplyNames(reply, std::string(40, 'S'), std::string(100, 'L'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.data() + 26)), std::string(17, 'S'));
  EXPECT_EQ(reply[43], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.data() + 44)), std::string(63, 'L'));
  EXPECT_EQ(reply[107], 0);
  EXPECT_EQ(reply[108], 'O');  // the report field is untouched

  // "AB" + nine times "照" (0x8FC6): after "AB" and seven of them, 16 bytes are used and the
  // eighth double-byte character would need bytes 17 and 18; it is left out whole.
  std::string name = "AB";
  for (int i = 0; i < 9; ++i) name += "照";
  SetArtPollReplyNames(reply, name, "");
  EXPECT_EQ(reply[26], 'A');
  EXPECT_EQ(reply[27], 'B');
  EXPECT_EQ(reply[28], 0x8F);
  EXPECT_EQ(reply[29], 0xC6);
  EXPECT_EQ(reply[41], 0xC6);
  EXPECT_EQ(reply[42], 0);
  EXPECT_EQ(reply[44], 0);
}

TEST(ArtnetPackets, OpCodeNeedsFourteenBytesAndTheId) {
  ArtDmxPacket dmx = MakeArtDmx(0);
  EXPECT_EQ(ArtnetOpCode(dmx.data(), dmx.size()), kOpDmx);
  EXPECT_EQ(ArtnetOpCode(dmx.data(), 14), kOpDmx);
  EXPECT_EQ(ArtnetOpCode(dmx.data(), 13), 0);
  EXPECT_EQ(ArtnetOpCode(dmx.data(), 0), 0);
  dmx[7] = ' ';  // "Art-Net " without its NUL
  EXPECT_EQ(ArtnetOpCode(dmx.data(), dmx.size()), 0);
}

TEST(ArtnetPackets, ArtDmxParsingChecksTheAnnouncedLength) {
  ArtDmxPacket dmx = MakeArtDmx(0x0121);
  ArtDmxView view;
  EXPECT_FALSE(ParseArtDmx(dmx.data(), 17, view));

  struct Case {
    uint16_t length;
    size_t received;
    bool complete;
  };
  for (Case c : {Case{512, 530, true}, Case{512, 529, false}, Case{24, 42, true},
                 Case{24, 41, false}, Case{0, 18, true}, Case{600, 530, false}}) {
    dmx[16] = c.length >> 8;
    dmx[17] = c.length & 0xFF;
    ASSERT_TRUE(ParseArtDmx(dmx.data(), c.received, view));
    EXPECT_EQ(view.length, c.length);
    EXPECT_EQ(view.subUni, 0x21);
    EXPECT_EQ(view.net, 0x01);
    EXPECT_EQ(view.data, dmx.data() + 18);
    EXPECT_EQ(view.dataComplete, c.complete) << c.length << " in " << c.received;
  }
}

// A reply with its fields at the offsets other nodes put them, written out by hand: the
// check of the offset table the parser reads with.
std::vector<uint8_t> PeerReply() {
  std::vector<uint8_t> r(239, 0);
  std::memcpy(r.data(), kId.data(), 8);
  r[9] = 0x21;
  r[10] = 2, r[11] = 1, r[12] = 2, r[13] = 3;
  r[14] = 0x36, r[15] = 0x19;
  r[18] = 0x05, r[19] = 0x0A;
  std::memcpy(r.data() + 26, "Dimmer", 6);
  std::memcpy(r.data() + 44, "Dimmer rack", 11);
  std::memcpy(r.data() + 108, "#0001 ok", 8);
  r[172] = 0, r[173] = 2;
  r[174] = 0x40, r[175] = 0x80, r[176] = 0xC0, r[177] = 0x05;
  r[178] = 0x80;
  r[186] = 0x13, r[187] = 2, r[188] = 3, r[189] = 4;
  r[190] = 5, r[191] = 0x16, r[192] = 7, r[193] = 8;
  return r;
}

TEST(ArtnetPackets, ArtPollReplyFieldsAreReadAtTheirOffsets) {
  std::vector<uint8_t> r = PeerReply();
  ArtPollReplyView view;
  EXPECT_FALSE(ParseArtPollReply(r.data(), 193, view));
  ASSERT_TRUE(ParseArtPollReply(r.data(), 194, view));
  EXPECT_EQ(Bytes(view.ip, 4), (std::vector<uint8_t>{2, 1, 2, 3}));
  EXPECT_EQ(Bytes(view.port, 2), (std::vector<uint8_t>{0x36, 0x19}));
  EXPECT_EQ(view.netSwitch, 5);
  EXPECT_EQ(view.subSwitch, 0x0A);
  EXPECT_STREQ(reinterpret_cast<const char*>(view.shortName), "Dimmer");
  EXPECT_STREQ(reinterpret_cast<const char*>(view.longName), "Dimmer rack");
  EXPECT_STREQ(reinterpret_cast<const char*>(view.nodeReport), "#0001 ok");
  EXPECT_EQ(view.numPortsLo, 2);
  EXPECT_EQ(Bytes(view.portTypes, 4), (std::vector<uint8_t>{0x40, 0x80, 0xC0, 0x05}));
  EXPECT_EQ(view.goodInput[0], 0x80);
  EXPECT_EQ(Bytes(view.swIn, 4), (std::vector<uint8_t>{0x13, 2, 3, 4}));
  EXPECT_EQ(Bytes(view.swOut, 4), (std::vector<uint8_t>{5, 0x16, 7, 8}));

  // Port 0 is an input on 5:A:3 (low nibble of SwIn), port 1 an output on 5:A:6, port 2
  // both on 5:A:3 and 5:A:7, port 3 is no DMX512 port at all.
  const uint32_t in0 = 0x05A3, out1 = 0x05A6;
  EXPECT_TRUE(ReplyInputCarries(view, 0, in0));
  EXPECT_FALSE(ReplyOutputCarries(view, 0, 0x05A5));
  EXPECT_TRUE(ReplyOutputCarries(view, 1, out1));
  EXPECT_FALSE(ReplyInputCarries(view, 1, 0x05A2));
  EXPECT_TRUE(ReplyInputCarries(view, 2, 0x05A3));
  EXPECT_TRUE(ReplyOutputCarries(view, 2, 0x05A7));
  EXPECT_FALSE(ReplyInputCarries(view, 3, 0x05A4));
  EXPECT_FALSE(ReplyOutputCarries(view, 3, 0x05A8));
  EXPECT_FALSE(ReplyInputCarries(view, 0, 0x06A3));  // other Net
  EXPECT_FALSE(ReplyInputCarries(view, 0, 0x05B3));  // other Sub-Net
}

}  // namespace
}  // namespace qzt
