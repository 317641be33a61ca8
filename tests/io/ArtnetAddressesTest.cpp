#include "io/ArtnetAddresses.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

HostAddressTable Hosts(std::initializer_list<const char*> addresses) {
  HostAddressTable table;
  table.readable = true;
  for (const char* a : addresses) table.addresses.push_back({*ParseIpv4(a), 0xFFFFFF00});
  return table;
}

TEST(ArtnetAddresses, ADestinationIsReachedOnlyFromTheNetworkHoldingIt) {
  // /24 networks: 127.0.0.1, 192.168.1.10 and 10.0.0.5.
  const HostAddressTable hosts = Hosts({"127.0.0.1", "192.168.1.10", "10.0.0.5"});
  struct Case {
    const char* destination;
    const char* bind;
    const char* sender;  // "" when nothing reaches it
  };
  const Case cases[] = {
      {"192.168.1.255", "0.0.0.0", "192.168.1.10"},
      {"10.0.0.77", "0.0.0.0", "10.0.0.5"},
      {"2.255.255.255", "0.0.0.0", ""},
      {"10.0.1.255", "0.0.0.0", ""},
      {"10.0.0.255", "192.168.1.10", ""},  // bound to another interface
      {"10.0.0.255", "10.0.0.5", "10.0.0.5"},
      {"255.255.255.255", "0.0.0.0", "192.168.1.10"},  // the first interface past loopback
      {"127.0.0.255", "0.0.0.0", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    std::optional<uint32_t> sender =
        AddressTowards(hosts, *ParseIpv4(c.bind), *ParseIpv4(c.destination));
    EXPECT_EQ(sender ? FormatIpv4(*sender) : "", c.sender) << c.destination << " from " << c.bind;
  }
  EXPECT_FALSE(AddressTowards(Hosts({"127.0.0.1"}), 0, 0xFFFFFFFF));
}

TEST(ArtnetAddresses, LocalIpPrefersTheArtnetNetwork) {
  struct Case {
    HostAddressTable hosts;
    const char* chosen;
    bool onArtnet;
  };
  HostAddressTable unreadable;
  const Case cases[] = {
      {Hosts({"127.0.0.1", "192.168.1.10", "2.0.0.5"}), "2.0.0.5", true},
      {Hosts({"2.9.0.1", "2.0.0.5"}), "2.9.0.1", true},
      {Hosts({"127.0.0.1", "192.168.1.10", "10.0.0.1"}), "192.168.1.10", false},
      {Hosts({"127.0.0.1"}), "127.0.0.1", false},
      {Hosts({"12.0.0.1"}), "12.0.0.1", false},  // first octet 12 is not 2
      {Hosts({}), "127.0.0.1", false},
      {unreadable, "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    LocalIpChoice choice = ChooseLocalIp(c.hosts);
    EXPECT_EQ(FormatIpv4(choice.ip), c.chosen);
    EXPECT_EQ(choice.onArtnetNetwork, c.onArtnet) << c.chosen;
  }
}

TEST(ArtnetAddresses, Ipv4TextRoundTripsAndRejectsMalformedText) {
  EXPECT_EQ(ParseIpv4("2.255.255.255"), 0x02FFFFFFu);
  EXPECT_EQ(ParseIpv4("0.0.0.0"), 0u);
  EXPECT_EQ(FormatIpv4(0xC0A80BFF), "192.168.11.255");
  for (const char* bad : {"", "2.255.255", "2.255.255.255.1", "256.0.0.1", "1..2.3", "a.b.c.d",
                          "1.2.3.4 ", "-1.2.3.4", "0001.2.3.4", "1.2.3.4/8"}) {
    EXPECT_FALSE(ParseIpv4(bad).has_value()) << bad;
  }
}

TEST(ArtnetAddresses, DefaultSendersAreLoopbackAndAttachedNetworks) {
  HostAddressTable hosts;
  hosts.readable = true;
  hosts.addresses = {{*ParseIpv4("2.0.0.1"), 0xFF000000}, {*ParseIpv4("192.168.1.10"), 0xFFFFFF00}};
  SenderNetworks senders = SenderNetworks::AttachedTo(hosts);
  for (const char* ok : {"127.0.0.1", "127.5.6.7", "2.200.1.1", "192.168.1.99"})
    EXPECT_TRUE(senders.Accepts(*ParseIpv4(ok))) << ok;
  for (const char* no : {"3.0.0.1", "192.168.2.10", "10.0.0.1", "0.0.0.0"})
    EXPECT_FALSE(senders.Accepts(*ParseIpv4(no))) << no;
}

TEST(ArtnetAddresses, SenderListTextNamesNetworksAndHosts) {
  std::optional<SenderNetworks> senders = SenderNetworks::Parse(" 10.1.0.0/16,2.0.0.9  0.0.0.0/32");
  ASSERT_TRUE(senders.has_value());
  EXPECT_EQ(senders->Count(), 3);
  EXPECT_TRUE(senders->Accepts(*ParseIpv4("10.1.200.3")));
  EXPECT_TRUE(senders->Accepts(*ParseIpv4("2.0.0.9")));
  EXPECT_FALSE(senders->Accepts(*ParseIpv4("2.0.0.8")));
  EXPECT_FALSE(senders->Accepts(*ParseIpv4("10.2.0.1")));
  EXPECT_FALSE(senders->Accepts(*ParseIpv4("127.0.0.1")));

  for (const char* bad : {"10.1.0.0/33", "10.1.0.0/", "10.1.0/16", "2.0.0.9,x", "1.2.3.4/8a"})
    EXPECT_FALSE(SenderNetworks::Parse(bad).has_value()) << bad;
  std::string tooMany;
  for (int i = 0; i <= SenderNetworks::kMaxNetworks; ++i) tooMany += "10.0.0." + std::to_string(i) + ",";
  EXPECT_FALSE(SenderNetworks::Parse(tooMany).has_value());
  EXPECT_TRUE(SenderNetworks::Parse("0.0.0.0/0")->Accepts(*ParseIpv4("8.8.8.8")));
}

TEST(ArtnetAddresses, HostTableOfThisMachineHoldsLoopback) {
  // The tests run in a namespace whose loopback is up.
  HostAddressTable table = ReadHostAddresses();
  ASSERT_TRUE(table.readable);
  bool loopback = false;
  for (const HostAddress& a : table.addresses) loopback |= a.address == kLoopbackIp && a.netmask == 0xFF000000;
  EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace qzt
