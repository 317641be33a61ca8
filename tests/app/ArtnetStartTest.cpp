// The program's start of the Art-Net node in the test run's private network namespace,
// whose only interface is loopback: there is no 2.x.x.x address and nothing sent to
// 2.255.255.255 can leave (the node never routes).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <sstream>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/ArtnetReport.h"
#include "app/HeadlessHost.h"
#include "io/ArtnetPackets.h"
#include "io/ArtnetTestNetwork.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

// The headless output; notes whether the node was already running when the start-up error
// box was shown.
class WatchedOutput : public std::stringbuf {
 public:
  // Start() sets this before FormCreate(), because sync() calls it without a check and an empty
  // std::function throws when called.
  std::function<bool()> nodeRunning;
  // Empty until the box's caption has been written, so "no box" stays distinct from "box shown
  // while the node was stopped".
  std::optional<bool> runningAtBox;

 protected:
  // A flush of the stream lands here. The buffer keeps all text written so far, so the first flush
  // after the caption appears finds it and samples the node; later flushes leave that first answer
  // alone.
  int sync() override {
    if (!runningAtBox && str().find(kArtnetInitErrorCaption) != std::string::npos)
      runningAtBox = nodeRunning();
    return std::stringbuf::sync();
  }
};

class ArtnetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() makes gtest skip the test body, so no node starts. TearDown()
    // still runs, with app_ null.
    ASSERT_FALSE(OnRealNetwork()) << "starts the Art-Net node: run inside `unshare -n`";
  }
  // Each pair becomes a key in the General section, written before the Application is built; an
  // empty list leaves the defaults in force.
  void Start(std::initializer_list<std::pair<const char*, const char*>> settings) {
    IniFile ini(dir_.Path("QZT.INI"));
    for (auto [key, value] : settings) ini.WriteString("General", key, value);
    KeepOffRealSerialPorts(dir_.path());
    AppOptions options;
    options.ProgramFolder = dir_.path();
    options.InitIfMissing = true;
    options.DryRunClock = true;
    app_ = std::make_unique<Application>(options, host_);
    // Output may be flushed before the node exists, hence the null test ahead of Running().
    output_.nodeRunning = [this] { return Parts(*app_).Artnet() && Parts(*app_).Artnet()->Running(); };
    app_->FormCreate();
    app_->FormShow();
  }
  void TearDown() override {
    if (app_) app_->FormClose();
  }
  std::string Output() const { return output_.str(); }
  static int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  TempFolder dir_;
  // Declaration order matters from here on: out_ writes to output_, host_ to out_, and app_ uses
  // host_. Destruction runs in reverse, so the application goes first.
  WatchedOutput output_;
  std::ostream out_{&output_};
  HeadlessHost host_{out_};
  std::unique_ptr<Application> app_;
};

TEST_F(ArtnetStart, NoArtnetAddressIsShownOnlyAfterTheOutputRuns) {
  Start({});
  ASSERT_TRUE(output_.runningAtBox.has_value()) << Output();
  EXPECT_TRUE(*output_.runningAtBox) << "the error box held the output back";
  EXPECT_NE(Output().find(kArtnetNoAddressError), std::string::npos);

  // Nothing reaches 2.255.255.255 here: the NET status says so, the log once.
  for (int i = 0; i < 5; ++i) app_->Tick();
  EXPECT_NE(Output().find("status[1]: NET:ER/"), std::string::npos) << Output();
  // Five ticks with failing sends must still leave a single log line; the failures themselves are
  // counted in Health().
  EXPECT_EQ(CountOf(Output(), "Art-Net: sendto: Network is unreachable"), 1) << Output();
  EXPECT_GT(Parts(*app_).Artnet()->Health().sendFailures, 0u);
}

TEST_F(ArtnetStart, AnExplicitDestinationIsCheckedForARouteWithoutABox) {
  Start({{"ArtnetDestination", "10.0.0.255"}, {"ArtnetRealtimePriority", "7"}});
  EXPECT_TRUE(Parts(*app_).Artnet()->Running());
  EXPECT_EQ(Output().find(kArtnetInitErrorCaption), std::string::npos) << Output();
  EXPECT_NE(Output().find("status: " + ArtnetUnreachableNotice(0x0A0000FF)), std::string::npos)
      << Output();
  EXPECT_EQ(Parts(*app_).Artnet()->Settings().RealtimePriority, 7);
}

TEST_F(ArtnetStart, AReachableExplicitDestinationStartsQuietly) {
  Start({{"ArtnetDestination", "127.255.255.255"}});
  EXPECT_TRUE(Parts(*app_).Artnet()->SocketReady());
  for (int i = 0; i < 3; ++i) app_->Tick();
  EXPECT_EQ(Output().find("Art-Net"), std::string::npos) << Output();
  EXPECT_NE(Output().find("status[1]: NET:--/"), std::string::npos) << Output();
}

// The scene editor's capture asks the engine whether the input port receives.
TEST_F(ArtnetStart, TheEngineKnowsWhenTheInputPortReceives) {
  Start({{"ArtnetDestination", "127.255.255.255"}});
  ASSERT_TRUE(Parts(*app_).Artnet()->SocketReady());
  Engine& engine = Parts(*app_).EngineRef();
  // Checked before anything is sent, so that a later true can only come from received input.
  EXPECT_FALSE(engine.InputReceived());

  ArtDmxPacket packet = MakeArtDmx(static_cast<uint32_t>(kDefaultRxUniverse));
  ArtDmxData(packet)[0] = 200;
  const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // 6454 is the UDP port of Art-Net.
  to.sin_port = htons(6454);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  LevelFrame input{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // UDP gives no delivery guarantee, so the packet is sent again on each pass, about every 20 ms
  // for up to 5 s. Running out of time is not a failure here; the expectations after the loop
  // decide.
  while (std::chrono::steady_clock::now() < deadline) {
    ::sendto(sock, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a frame of the node's loop
    engine.CopyLevels(Engine::LevelSource::Input, input);
    // The flag is read after the levels were copied, so it may turn true while the copy is still
    // old. Requiring the 200 as well forces another pass in that case.
    if (engine.InputReceived() && input[0] == 200) break;
  }
  ::close(sock);
  EXPECT_TRUE(engine.InputReceived());
  EXPECT_EQ(input[0], 200);
}

TEST(ArtnetReport, NetStatusAndLogLineFollowTheNodesHealth) {
  const ArtnetSocketError bindFailed{ArtnetSocketStep::Bind, EADDRINUSE};
  const ArtnetSocketError sendFailed{ArtnetSocketStep::Send, ENETUNREACH};
  struct Case {
    const char* what;
    ArtnetHealth health;
    int nodes;
    NetState state;
    std::string line;
  };
  // The second flag, not the running total or the last error, marks sends as failing now:
  // "recovered" keeps 4 failures and their error, yet reports nodes and no line. "never opened" is
  // not ready either, but has no error to describe.
  const Case cases[] = {
      {"well, no nodes", {true, false, 0, {}}, 0, NetState::NoNodes, ""},
      {"well, nodes", {true, false, 0, {}}, 2, NetState::NodesFound, ""},
      {"recovered", {true, false, 4, sendFailed}, 2, NetState::NodesFound, ""},
      {"sends fail", {true, true, 4, sendFailed}, 2, NetState::SendFailing,
       "Art-Net: " + DescribeSocketError(sendFailed) + ", 送信失敗 累計 4 回"},
      {"bind failed", {false, false, 0, bindFailed}, 0, NetState::NotReady,
       "Art-Net: bind: Address already in use (errno " + std::to_string(EADDRINUSE) + ")"},
      {"never opened", {false, false, 0, {}}, 0, NetState::NotReady, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetStateOf(c.health, c.nodes), c.state) << c.what;
    EXPECT_EQ(ArtnetFailureLine(c.health), c.line) << c.what;
  }
  EXPECT_EQ(DeviceStatusText({NetState::SendFailing, 0, false, false, "---"}),
            "NET:ER/ OLA:--/ COM:-/ MIDI:--/ EXT:---");
}

}  // namespace
}  // namespace qzt
