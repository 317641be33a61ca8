// The listener on real loopback sockets: whole datagrams reach the handler on its thread,
// senders outside the allowed networks are dropped and counted, bad settings never open it.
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

void SendTo(int port, const std::vector<uint8_t>& bytes) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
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
  OscListener listener_{[this](const uint8_t* b, std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    got_.emplace_back(b, b + n);
  }};
  std::vector<std::vector<uint8_t>> Got() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> got_;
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

TEST_F(OscListenerTest, DropsAndCountsSendersOutsideTheAllowedNetworks) {
  ASSERT_TRUE(listener_.Start(Loopback("10.0.0.0/8"), HostAddressTable{}));
  for (int i = 0; i < 3; ++i) SendTo(listener_.BoundPort(), {'/', 'x', 0, 0});
  ASSERT_TRUE(WaitSeen(listener_, 3));
  EXPECT_EQ(listener_.Dropped(), 3u);
  EXPECT_TRUE(Got().empty());

  // The default: loopback and the host's networks.
  ASSERT_TRUE(listener_.Start(Loopback(""), HostAddressTable{}));
  const uint64_t before = listener_.Received() + listener_.Dropped();
  SendTo(listener_.BoundPort(), {'/', 'y', 0, 0});
  ASSERT_TRUE(WaitSeen(listener_, before + 1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Got().empty() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(Got().size(), 1u);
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
  OscListener second([](const uint8_t*, std::size_t) {});
  OscListenerSettings same = Loopback("");
  same.Port = listener_.BoundPort();
  EXPECT_FALSE(second.Start(same, HostAddressTable{}));
  EXPECT_NE(second.LastError().find(std::to_string(same.Port)), std::string::npos);
}

}  // namespace
}  // namespace qzt
