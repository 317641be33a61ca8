// The OSC listener as the program runs it: a port change opens it after a start that failed,
// and the datagrams it cannot read reach the log, once per sender.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "io/ArtnetTestNetwork.h"
#include "io/osc/OscMessage.h"

namespace qzt {
namespace {

// A UDP socket on `port` of the loopback address; -1 when it cannot be had.
int BoundSocket(int port) {
  // A failed socket() needs no test of its own: bind() on -1 fails as well, so both failures end
  // in the -1 return.
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // INADDR_ANY claims the port on every local address, and no reuse option is set, so a later bind
  // of the same port fails whichever address it names.
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

class OscListenerWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork()) << "run inside `unshare -n`";
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when app is still null. A program that is
    // already closing is not closed twice.
    if (app && !app->Closing()) app->FormClose();
  }
  // Kept apart from SetUp so that a test can occupy the port before the program tries to open it.
  void Start() {
    AppOptions options = TestProgramOptions(dir.path());
    app = std::make_unique<Application>(options, host);
    app->FormCreate();
    app->FormShow();
  }
  // Ticks until the log holds `text` (at most 10 s).
  bool TickUntilLogged(const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The log is searched before the first tick, so text that is already there returns true at
    // once.
    while (log.str().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      app->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  TempFolder dir;
  std::ostringstream log;
  HeadlessHost host{log};
  // Declared last and so destroyed first, while the host, the log and the folder it was given
  // still exist.
  std::unique_ptr<Application> app;
};

TEST_F(OscListenerWiring, APortChangeAfterAFailedStartOpensTheListener) {
  const int holder = BoundSocket(kDefaultOscLocalPort);  // another program has the port
  ASSERT_GE(holder, 0);
  Start();
  OscListener& osc = *Parts(*app).Remote()->Osc();
  EXPECT_FALSE(osc.Active());
  EXPECT_NE(log.str().find("ポート " + std::to_string(kDefaultOscLocalPort) + " を使えません"), std::string::npos)
      << log.str();

  // The holder still has the default port here, so the listener can only become active by moving
  // to 9001.
  ASSERT_TRUE(Parts(*app).Settings().ApplyOscPort("9001"));
  EXPECT_TRUE(osc.Active()) << osc.LastError();
  EXPECT_EQ(osc.BoundPort(), 9001);
  ::close(holder);
}

TEST_F(OscListenerWiring, DatagramsThatDoNotReadAreCountedAndLoggedOncePerSender) {
  Start();
  OscListener& osc = *Parts(*app).Remote()->Osc();
  ASSERT_TRUE(osc.Active()) << osc.LastError();
  // OSC strings end in zeros up to a multiple of four: the 12 address characters take 4 zeros, the
  // 3 characters of ",xi" take 1. The last four bytes are the big-endian integer 1, which leaves
  // the tag x as the unreadable part.
  const std::vector<uint8_t> unknownTag = {'/', 'm', 'o', 'r', 'v', 'a', 't', 'h', '/', 'o', 'u', 't', 0, 0, 0, 0,
                                           ',', 'x', 'i', 0, 0, 0, 0, 1};
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(osc.BoundPort()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < 3; ++i)
    ::sendto(s, unknownTag.data(), unknownTag.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(s);

  const std::string line = "OSC: datagram from 127.0.0.1 does not read: " + std::string(kOscUnknownTag);
  ASSERT_TRUE(TickUntilLogged(line)) << log.str();
  // The log line can appear after the first datagram, so the other two are waited for. The time
  // limit lets a lost one fail the check below instead of hanging the test.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (osc.Unreadable() < 3 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(osc.Unreadable(), 3u);
  for (int i = 0; i < 5; ++i) app->Tick();
  const std::string text = log.str();
  // find and rfind agree only when the line occurs once; its presence was asserted above.
  EXPECT_EQ(text.find(line), text.rfind(line)) << "one line for the sender:\n" << text;
}

}  // namespace
}  // namespace qzt
