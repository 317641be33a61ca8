// The listener on real loopback sockets: whole datagrams reach the handler on its thread,
// senders outside the allowed networks and datagrams that do not read are dropped, counted
// and logged once per sender, bad settings never open it; liblo's oscsend is a real sender.
#include "io/osc/OscListener.h"

#include "io/osc/OscMessage.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "io/ArtnetTestNetwork.h"

namespace qzt {
namespace {

// From 127.0.0.1, or from another loopback address.
void SendTo(int port, const std::vector<uint8_t>& bytes, uint32_t from = kLoopbackIp) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(kLoopbackIp);
  ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(s);
}

// Waits until the listener has looked at `count` datagrams (taken or dropped).
bool WaitSeen(const OscListener& l, uint64_t count) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (l.Received() + l.Dropped() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

class OscListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(OnRealNetwork()) << "run inside `unshare -n`"; }
  // Keeps each datagram and what the parser made of it.
  OscListener listener_{[this](const uint8_t* b, std::size_t n) {
                          std::lock_guard<std::mutex> lock(mutex_);
                          got_.emplace_back(b, b + n);
                          return parsed_.OscParse(b, n) ? std::string() : parsed_.ErrorText();
                        },
                        [this](const std::string& line) {
                          std::lock_guard<std::mutex> lock(mutex_);
                          notices_.push_back(line);
                        }};
  std::vector<std::vector<uint8_t>> Got() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }
  // The notices once `count` have come (at most 5 s), and any that came with them.
  std::vector<std::string> Notices(std::size_t count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (notices_.size() >= count || std::chrono::steady_clock::now() > end) return notices_;
      }
      std::this_thread::yield();
    }
  }
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> got_;
  OscMessage parsed_;
  std::vector<std::string> notices_;
};

OscListenerSettings Loopback(const std::string& senders) {
  OscListenerSettings s;
  s.Port = 0;
  s.BindAddress = "127.0.0.1";
  s.Senders = senders;
  return s;
}

TEST_F(OscListenerTest, HandsWholeDatagramsOfAllowedSendersToTheHandler) {
  ASSERT_TRUE(listener_.Start(Loopback("127.0.0.0/8"), HostAddressTable{})) << listener_.LastError();
  const std::vector<uint8_t> small = {'/', 'a', 0, 0, ',', 0, 0, 0};
  SendTo(listener_.BoundPort(), small);
  SendTo(listener_.BoundPort(), std::vector<uint8_t>(2000, 7));  // oversized: seen as such
  ASSERT_TRUE(WaitSeen(listener_, 2));
  listener_.Stop();
  const auto got = Got();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], small);
  EXPECT_GT(got[1].size(), kOscMaxDatagram);
  EXPECT_EQ(listener_.Dropped(), 0u);
}

constexpr uint32_t kOtherLoopback = 0x7F000002;  // 127.0.0.2

TEST_F(OscListenerTest, DropsCountsAndLogsSendersOutsideTheAllowedNetworks) {
  ASSERT_TRUE(listener_.Start(Loopback("10.0.0.0/8"), HostAddressTable{}));
  for (int i = 0; i < 3; ++i) SendTo(listener_.BoundPort(), {'/', 'x', 0, 0});
  SendTo(listener_.BoundPort(), {'/', 'x', 0, 0}, kOtherLoopback);
  ASSERT_TRUE(WaitSeen(listener_, 4));
  EXPECT_EQ(listener_.Dropped(), 4u);
  EXPECT_TRUE(Got().empty());
  // One line per sender, not one per datagram.
  const std::vector<std::string> notices = Notices(2);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("from 127.0.0.1 dropped: the sender is outside [OSC] Senders"), std::string::npos)
      << notices[0];
  EXPECT_NE(notices[1].find("from 127.0.0.2 "), std::string::npos) << notices[1];

  // The default: loopback and the host's networks.
  ASSERT_TRUE(listener_.Start(Loopback(""), HostAddressTable{}));
  const uint64_t before = listener_.Received() + listener_.Dropped();
  SendTo(listener_.BoundPort(), {'/', 'y', 0, 0});
  ASSERT_TRUE(WaitSeen(listener_, before + 1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Got().empty() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(Got().size(), 1u);
}

TEST_F(OscListenerTest, CountsAndLogsDatagramsThatDoNotRead) {
  ASSERT_TRUE(listener_.Start(Loopback(""), HostAddressTable{}));
  const std::vector<uint8_t> unknownTag = {'/', 'x', 0, 0, ',', 'x', 0, 0};
  for (int i = 0; i < 3; ++i) SendTo(listener_.BoundPort(), unknownTag);
  SendTo(listener_.BoundPort(), {}, kOtherLoopback);
  SendTo(listener_.BoundPort(), {'/', 'x', 0, 0, ',', 0, 0, 0});  // reads: neither counted nor logged
  ASSERT_TRUE(WaitSeen(listener_, 5));
  const std::vector<std::string> notices = Notices(2);
  listener_.Stop();
  EXPECT_EQ(listener_.Unreadable(), 4u);
  EXPECT_EQ(listener_.Dropped(), 0u);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("from 127.0.0.1 does not read: " + std::string(kOscUnknownTag)), std::string::npos)
      << notices[0];
  EXPECT_NE(notices[1].find("from 127.0.0.2 does not read: " + std::string(kOscEmpty)), std::string::npos)
      << notices[1];
}

// liblo's oscsend puts a double, a 64-bit integer, a symbol and a MIDI word in front of the
// integers: each is stepped over by its size.
TEST_F(OscListenerTest, OscsendArgumentsOfEveryKindReadWhereTheyStand) {
  ASSERT_TRUE(listener_.Start(Loopback(""), HostAddressTable{}));
  ASSERT_EQ(RunProgram({"oscsend", "127.0.0.1", std::to_string(listener_.BoundPort()), "/morvath/out",
                        "dhSmcTii", "1.5", "4294967298", "sym", "00903c64", "x", "7", "-9"}),
            0);
  ASSERT_TRUE(WaitSeen(listener_, 1));
  listener_.Stop();
  ASSERT_EQ(Got().size(), 1u);
  EXPECT_EQ(listener_.Unreadable(), 0u) << parsed_.ErrorText();
  ASSERT_EQ(parsed_.IntCount(), 2);
  EXPECT_EQ(parsed_.Int(0), 7);
  EXPECT_EQ(parsed_.Int(1), -9);
}

TEST_F(OscListenerTest, BadSettingsNeverOpenIt) {
  OscListenerSettings badSenders = Loopback("127.0.0.0/8, nonsense");
  OscListenerSettings badBind = Loopback("");
  badBind.BindAddress = "999.1.1.1";
  OscListenerSettings badPort = Loopback("");
  badPort.Port = 70000;
  for (const OscListenerSettings& s : {badSenders, badBind, badPort}) {
    EXPECT_FALSE(listener_.Start(s, HostAddressTable{}));
    EXPECT_FALSE(listener_.Active());
    EXPECT_FALSE(listener_.LastError().empty());
  }
  // A port another socket holds.
  ASSERT_TRUE(listener_.Start(Loopback(""), HostAddressTable{}));
  OscListener second([](const uint8_t*, std::size_t) { return std::string(); });
  OscListenerSettings same = Loopback("");
  same.Port = listener_.BoundPort();
  EXPECT_FALSE(second.Start(same, HostAddressTable{}));
  EXPECT_NE(second.LastError().find(std::to_string(same.Port)), std::string::npos);
}

}  // namespace
}  // namespace qzt
