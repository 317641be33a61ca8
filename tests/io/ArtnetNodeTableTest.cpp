#include "io/ArtnetNodeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qzt {
namespace {

namespace f = artnet_field;

struct Reply {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(239, 0);
  Reply(std::initializer_list<uint8_t> ip, const char* shortName, const char* longName = "") {
    std::memcpy(bytes.data() + f::kId, "Art-Net", 8);
    PutLe16(bytes.data() + f::kOpCode, kOpPollReply);
    std::copy(ip.begin(), ip.end(), bytes.begin() + f::kReplyIp);
    std::memcpy(bytes.data() + f::kReplyShortName, shortName,
                std::min<size_t>(strlen(shortName), kShortNameSize));
    std::memcpy(bytes.data() + f::kReplyLongName, longName,
                std::min<size_t>(strlen(longName), kLongNameSize));
  }
  ArtPollReplyView View() const {
    ArtPollReplyView view;
    EXPECT_TRUE(ParseArtPollReply(bytes.data(), bytes.size(), view));
    return view;
  }
};

const uint32_t kIns[] = {0x0032};  // Net 0, Sub-Net 3, Universe 2
const uint32_t kOuts[] = {0x0105};  // Net 1, Sub-Net 0, Universe 5
const ArtnetPortSet kOurs{kIns, 1, kOuts, 1};

TEST(ArtnetNodeTable, ListsEachAddressOnceAndAtMostFifteenNodes) {
  ArtnetNodeTable table;
  ArtNode first = NodeFromReply(Reply({2, 0, 0, 1}, "first").View(), kOurs);
  EXPECT_TRUE(table.Add(first));
  // The same node under a new name keeps its old entry until the table is reset.
  EXPECT_FALSE(table.Add(NodeFromReply(Reply({2, 0, 0, 1}, "renamed").View(), kOurs)));
  for (uint8_t i = 2; i <= 15; ++i)
    EXPECT_TRUE(table.Add(NodeFromReply(Reply({2, 0, 0, i}, "n").View(), kOurs)));
  EXPECT_FALSE(table.Add(NodeFromReply(Reply({2, 0, 0, 16}, "16th").View(), kOurs)));
  ASSERT_EQ(table.Count(), 15);
  EXPECT_STREQ(table.At(0).ShortName, "first");
  EXPECT_EQ(table.At(14).Ip[3], 15);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_TRUE(table.Add(NodeFromReply(Reply({2, 0, 0, 16}, "16th").View(), kOurs)));
}

TEST(ArtnetNodeTable, EntryCopiesTheReplyWithNamesAlwaysTerminated) {
  Reply r({10, 20, 30, 40}, "ABCDEFGHIJKLMNOPQRSTU", std::string(64, 'L').c_str());
  PutLe16(r.bytes.data() + f::kReplyPort, kArtnetPort);
  r.bytes[f::kReplyNetSwitch] = 3, r.bytes[f::kReplySubSwitch] = 4;
  PutBe16(r.bytes.data() + f::kReplyNumPorts, 4);
  std::memset(r.bytes.data() + f::kReplyNodeReport, 'R', kNodeReportSize);
  for (int b = 0; b < 4; ++b) {
    r.bytes[f::kReplyPortTypes + b] = static_cast<uint8_t>(b);
    r.bytes[f::kReplySwIn + b] = static_cast<uint8_t>(0x10 + b);
    r.bytes[f::kReplySwOut + b] = static_cast<uint8_t>(0x20 + b);
  }
  ArtNode node = NodeFromReply(r.View(), kOurs);
  EXPECT_EQ(std::vector<uint8_t>(node.Ip, node.Ip + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
  EXPECT_EQ(node.Port[0], 0x36);
  EXPECT_EQ(node.Port[1], 0x19);
  EXPECT_STREQ(node.ShortName, "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(std::string(node.LongName), std::string(63, 'L'));
  EXPECT_EQ(std::string(node.NodeReport), std::string(63, 'R'));
  EXPECT_EQ(node.Net, 3);
  EXPECT_EQ(node.SubNet, 4);
  EXPECT_EQ(node.NumPorts[1], 4);
  EXPECT_EQ(node.PortTypes[3], 3);
  EXPECT_EQ(node.SwIn[2], 0x12);
  EXPECT_EQ(node.SwOut[1], 0x21);
  EXPECT_EQ(node.Matched, 0);
  EXPECT_EQ(node.Spare, 0);
}

TEST(ArtnetNodeTable, MatchedWhenAPortCarriesOurAddressInTheRightDirection) {
  struct Case {
    const char* what;
    uint8_t net, sub, portType, swIn, swOut;
    bool matched;
  };
  const Case cases[] = {
      {"input on our input address", 0, 3, 0x40, 2, 0, true},
      {"input and output port, input side", 0, 3, 0xC0, 2, 9, true},
      {"input port whose SwIn has a high nibble", 0, 3, 0x40, 0x72, 0, true},
      {"output on our output address", 1, 0, 0x80, 0, 5, true},
      {"output and input port, output side", 1, 0, 0xC0, 9, 5, true},
      {"output on our input address", 0, 3, 0x80, 2, 2, false},
      {"input on our output address", 1, 0, 0x40, 5, 5, false},
      {"other protocol than DMX512", 0, 3, 0x45, 2, 0, false},
      {"other Sub-Net", 0, 4, 0x40, 2, 0, false},
      {"other Net", 2, 3, 0x40, 2, 0, false},
  };
  for (const Case& c : cases) {
    Reply r({2, 0, 0, 7}, "peer");
    r.bytes[f::kReplyNetSwitch] = c.net, r.bytes[f::kReplySubSwitch] = c.sub;
    r.bytes[f::kReplyPortTypes + 3] = c.portType;  // the last of the four ports
    r.bytes[f::kReplySwIn + 3] = c.swIn;
    r.bytes[f::kReplySwOut + 3] = c.swOut;
    EXPECT_EQ(NodeFromReply(r.View(), kOurs).Matched, c.matched ? 1 : 0) << c.what;
  }
}

TEST(ArtnetNodeTable, ListLineShowsMarkAddressAndName) {
  ArtNode matched = NodeFromReply(Reply({2, 0, 10, 200}, "Dimmer", "Dimmer rack").View(), kOurs);
  matched.Matched = 1;
  EXPECT_EQ(NodeListLine(matched), "*  2.  0. 10.200 : Dimmer");

  ArtNode unnamed = NodeFromReply(Reply({192, 168, 1, 5}, "", "Only long").View(), kOurs);
  EXPECT_EQ(NodeListLine(unnamed), " 192.168.  1.  5 : Only long");

  ArtNode japanese = NodeFromReply(Reply({2, 0, 0, 1}, "\x8F\xC6\x96\xBE").View(), kOurs);  // 照明
  EXPECT_EQ(NodeListLine(japanese), "   2.  0.  0.  1 : 照明");
}

}  // namespace
}  // namespace qzt
